// The pointer input-script reader on arbitrary text: it either fails with a message or gives
// events sorted by frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = guardline::ParseInputScript(text, "fuzz.json", error);
    if (!script)
    {
        if (error.empty())
            std::abort();  // a failure always says why
        return 0;
    }
    for (size_t i = 1; i < script->events.size(); ++i)
        if (script->events[i].frame < script->events[i - 1].frame)
            std::abort();
    return 0;
}
