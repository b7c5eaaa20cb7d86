// Application-level facts and notifications of the current world.
#pragma once

#include <string>

namespace engine
{
enum class NetworkReachability
{
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

enum class RuntimePlatform
{
    LinuxPlayer,
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer
};

class Application
{
public:
    // The data folder (preferences, logs): --data-dir, else the user's data folder for the game.
    static const std::string& persistentDataPath();
    static const std::string& version() { return s_version; }
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static NetworkReachability internetReachability();
    // Lets a host or a test decide what reachability reports.
    static void SetInternetReachability(NetworkReachability reachability);
    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
    static bool isEditor() { return false; }
    static bool isMobilePlatform() { return false; }
    static bool isPlaying() { return true; }
    // True once Quit() was called or the quit notification has been sent.
    static bool isQuitting();
    // Asks the host to end after the current frame through the normal quit path.
    static void Quit();
    // The default data folder of the game for this user ($XDG_DATA_HOME/guardline or
    // ~/.local/share/guardline).
    static std::string DefaultDataPath();
    // Creates the data folder `path` (and missing parents) when it does not exist; a folder made
    // here is the user's alone (0700), as the files the game writes into it are (0600). False,
    // with the reason in `outError`, when it cannot be made or is not a folder.
    static bool CreateDataFolder(const std::string& path, std::string& outError);

private:
    inline static const std::string s_version = "0.0.1.0";
};

}  // namespace engine
