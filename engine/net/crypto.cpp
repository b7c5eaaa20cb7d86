// Digests, HMAC and Base64 over OpenSSL's EVP interfaces (the low-level MD5_/SHA256_ calls are
// deprecated in OpenSSL 3).

#include "engine/net/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine
{

namespace
{

std::string Digest(const EVP_MD* md, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1)
    {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
    {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z')
    {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9')
    {
        return c - '0' + 52;
    }
    if (c == '+')
    {
        return 62;
    }
    if (c == '/')
    {
        return 63;
    }
    return -1;
}

}  // namespace

std::string Md5Hex(std::string_view data)
{
    return HexLower(Digest(EVP_md5(), data));
}

std::string Sha256(std::string_view data)
{
    return Digest(EVP_sha256(), data);
}

std::string Sha256Hex(std::string_view data)
{
    return HexLower(Sha256(data));
}

std::string HmacSha256(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC() is the one-shot form of the EVP_MAC machinery and is not deprecated in OpenSSL 3.
    static const unsigned char s_emptyKey = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&s_emptyKey) : key.data();
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length) == nullptr)
    {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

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

std::string Base64Encode(std::string_view bytes)
{
    if (bytes.empty())
    {
        return {};
    }
    std::string text;
    text.resize(4 * ((bytes.size() + 2) / 3));
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0u);
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
    // EVP_DecodeBlock tolerates stray whitespace and reports padding as zero bytes, so the
    // alphabet and padding are checked here and the padding bytes trimmed afterwards.
    if (text.size() % 4 != 0)
    {
        return std::nullopt;
    }
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '=')
        {
            if (i + 2 < text.size())
            {
                return std::nullopt;
            }
            ++padding;
        }
        else if (padding > 0 || Base64Value(c) < 0)
        {
            return std::nullopt;
        }
    }
    if (text.empty())
    {
        return std::string();
    }
    std::string bytes;
    bytes.resize(text.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) < padding)
    {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

}  // namespace engine
