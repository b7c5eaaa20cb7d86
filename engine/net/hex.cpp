// Hex text of digests, shared by the OpenSSL and the plain C++ digest implementations.

#include "engine/net/crypto.h"

namespace engine
{

std::string HexLower(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = DIGITS[byte >> 4];
        text[2 * i + 1] = DIGITS[byte & 0x0f];
    }
    return text;
}

}  // namespace engine
