/*
 * Converts between UTF-8 bytes and code points, keeping nothing between calls. Decoding takes the
 * sequence length and the range of the second byte from the lead byte, then folds in six bits per
 * continuation byte; encoding splits the number the other way round and does not check it.
 */
#include "core/utils/utf8.h"

namespace VXCore::Utils
{
std::size_t DecodeUtf8(const unsigned char* text, std::size_t available, uint32_t& codePoint)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    uint32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
        // After 0xE0 a second byte below 0xA0 would encode a value under 0x800, and after 0xED one
        // above 0x9F would give a surrogate.
        if (lead == 0xE0)
        {
            low = 0xA0;
        }
        else if (lead == 0xED)
        {
            high = 0x9F;
        }
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0)
        {
            low = 0x90;
        }
        else if (lead == 0xF4)
        {
            high = 0x8F;
        }
    }
    else
    {
        return 0;
    }
    if (available < length)
    {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = text[i];
        const unsigned char minimum = i == 1 ? low : 0x80;
        const unsigned char maximum = i == 1 ? high : 0xBF;
        if (next < minimum || next > maximum)
        {
            return 0;
        }
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Written only on success, so a failed call leaves the caller's variable as it was.
    codePoint = value;
    return length;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        // 0x1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace VXCore::Utils
