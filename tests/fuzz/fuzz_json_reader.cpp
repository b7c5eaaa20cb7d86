// The framework's JSON reader on arbitrary text: decoding never crashes, and whatever it
// accepts encodes again and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/utils/json_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using VXCore::Utils::JsonSerializer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool success = false;
    const VXCore::Utils::Value value = JsonSerializer::JsonDecode(text, success);
    if (!success)
        return 0;
    const auto encoded = JsonSerializer::JsonEncode(value);
    if (!encoded)
        return 0;  // values the writer refuses (too deep) are fine to refuse
    bool again = false;
    JsonSerializer::JsonDecode(*encoded, again);
    if (!again)
        std::abort();  // the reader rejected the writer's own output
    return 0;
}
