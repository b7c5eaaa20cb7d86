// Digests and HMAC over OpenSSL's EVP interfaces (the low-level MD5_/SHA256_ calls are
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

}  // namespace engine
