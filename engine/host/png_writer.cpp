// The one translation unit that compiles stb_image_write.
#include <string>
#include <vector>

#include "engine/host/renderer.h"
#include "engine/platform/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine
{
// Checks that an RGBA buffer covers its claimed size, then has stb encode it as a PNG. stb gets
// only a raw pointer, so a short buffer would be read past its end; 540 x 960 needs 2073600 bytes.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        Log::Error("screenshot: no pixels to write to '" + path + "'");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
    {
        Log::Error("screenshot: cannot write '" + path + "'");
        return false;
    }
    return true;
}
}  // namespace engine
