// The scene and template loader on arbitrary files: a scene file with any bytes loads or is
// refused with content errors, and never crashes the world that loads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/setup/engine_setup.h"

namespace
{
const std::filesystem::path& Assets()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("guardline_fuzz_content_" + std::to_string(getpid()));
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) { return true; });
        engine::RegisterEngineTypes();
        std::filesystem::create_directories(Assets() / "scenes");
        std::filesystem::create_directories(Assets() / "resources");
        return true;
    }();
    (void)ready;
    {
        std::ofstream out(Assets() / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The same bytes as a template that the scene may instantiate ("Fuzz").
    std::filesystem::copy_file(Assets() / "scenes" / "Fuzz.json", Assets() / "resources" / "Fuzz.json",
                               std::filesystem::copy_options::overwrite_existing);
    engine::WorldSettings settings;
    settings.assetsPath = Assets().string();
    engine::World world(settings);
    if (world.scenes().LoadSceneNow("Fuzz", engine::LoadSceneMode::Single))
        world.RunFrames(2);
    return 0;
}
