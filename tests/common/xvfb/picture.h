#pragma once
// A screenshot read back for window tests: RGBA pixels, rows from the top, with the small
// look-ups the tests share.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support
{
struct Picture
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba;

    // False when the file could not be read (a test failure has been recorded then).
    bool ok() const { return w > 0; }
    // Pixel at (x, y), rows counting from the top.
    const unsigned char* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * w + x) * 4; }
    // Pixel at (x, y) of the 1080 x 1920 reference screen, origin bottom-left.
    const unsigned char* AtReference(int x, int y) const { return At(x * w / 1080, h - 1 - y * h / 1920); }
    // Pixels in the rectangle [x0, x1) x [y0, y1) (from the top left) that `match(r, g, b)` accepts.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F match) const
    {
        int n = 0;
        for (int y = y0; y < std::min(y1, h); ++y)
            for (int x = x0; x < std::min(x1, w); ++x)
            {
                const unsigned char* p = At(x, y);
                n += match(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
    // Pixels in the rectangle within `tolerance` of the colour in every channel.
    int Count(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 12) const
    {
        return Count(x0, y0, x1, y1,
                     [&](int pr, int pg, int pb) {
                         return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
                                std::abs(pb - b) <= tolerance;
                     });
    }
};

// The PNG at `path` as RGBA; an empty picture, and a test failure naming the file, when it
// cannot be read.
Picture LoadPicture(const std::string& path);
}  // namespace testing_support
