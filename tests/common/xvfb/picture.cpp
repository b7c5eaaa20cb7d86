/*
 * Decodes an image file through stb_image into four-channel bytes; a failed load records a test
 * failure and gives zero sizes.
 */
#include "common/xvfb/picture.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace testing_support
{
Picture LoadPicture(const std::string& path)
{
    Picture p;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &p.w, &p.h, &channels, 4);
    if (!pixels)
    {
        ADD_FAILURE() << path << ": " << stbi_failure_reason();
        p.w = p.h = 0;
        return p;
    }
    // The bytes are copied before stb_image's buffer is freed.
    p.rgba.assign(pixels, pixels + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(pixels);
    return p;
}
}  // namespace testing_support
