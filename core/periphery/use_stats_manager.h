// Usage statistics: the boot bookkeeping done at start-up and the session counters, all kept in
// BucketUseStats of the save store.
//
// A session starts at boot and at every return from the background, and ends at every pause.
// Plain object owned by the start-up component. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace VXCore::SaveData
{
class SaveDataManager;
}

namespace VXCore
{
class UseStatsManager
{
public:
    // `saveData` must outlive this object.
    explicit UseStatsManager(SaveData::SaveDataManager& saveData);

    // Records this boot: install time once, boot counters, per-version counters reset after an
    // update, the current and the first version ever seen. Also starts the first session.
    void RecordBoot();
    // Pausing ends the current session (time stamp, accumulated seconds); resuming starts one.
    void DoOnApplicationPause(bool pause);
    // One more finished play.
    void RecordPlay();
    // One more interstitial watched.
    void RecordInterstitialWatched();

    int GetBootCount() const;
    int GetBootCountThisVersion() const;
    int GetSessionCount() const;
    int GetSessionCountThisVersion() const;
    int GetTotalNumberOfPlays() const;
    // Epoch milliseconds of the first boot.
    int64_t GetInstallTime() const;
    // Seconds spent in finished sessions, over all runs.
    int64_t GetAccumulativeSessionTime() const;
    std::string GetCurrentInstallVersion() const;
    std::string GetOriginalInstallVersion() const;

    // The version text the bookkeeping sees: the application's, unless a test set another.
    static std::string GetApplicationVersion();
    // Lets a test pretend to be another build (nullopt restores the application's version).
    static void SetVersionOverrideForTests(std::optional<std::string> version);
    // Epoch milliseconds from the device clock.
    static int64_t NowMilliseconds();

private:
    void StartSession();

    SaveData::SaveDataManager& m_saveData;
    int64_t m_sessionStartMs = 0;
    bool m_inSession = false;
};

}  // namespace VXCore
