// The preference file on arbitrary bytes: loading never crashes, and a store that loaded saves
// a file that loads to the same number of keys.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/log.h"
#include "engine/platform/player_prefs.h"

namespace
{
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("guardline_fuzz_prefs_" + std::to_string(getpid()));
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) { return true; });
        return true;
    }();
    (void)quiet;
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    std::filesystem::create_directories(Folder());
    {
        std::ofstream out(Folder() / "prefs.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    size_t expected = 0;
    {
        engine::PreferenceStore store(Folder().string());
        expected = store.Count() + (store.HasKey("fuzz.touched") ? 0 : 1);
        store.SetInt("fuzz.touched", 1);  // forces a save of everything read
        if (!store.Save())
            std::abort();
    }
    const engine::PreferenceStore reloaded(Folder().string());
    if (reloaded.Count() != expected || reloaded.GetInt("fuzz.touched") != 1)
        std::abort();  // a saved store did not read back whole
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
