// SHA-256 and HMAC-SHA256 over OpenSSL's EVP interfaces (the low-level SHA256_ calls are
// deprecated in OpenSSL 3). libcrypto is loaded at the first digest: only request signing needs
// it, so a run without analytics keys never maps it. MD5 is md5.cpp's.

#include "engine/net/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "engine/net/shared_library.h"
#include "engine/platform/log.h"

namespace engine
{

namespace
{

// The libcrypto calls this file makes, bound from the library by name.
struct CryptoApi
{
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&HMAC) hmac = nullptr;
    bool ok = false;
};

// libcrypto, opened once per process; when it cannot be, the digests come out empty (as for a
// failed EVP call) and the reason is logged once.
const CryptoApi& Crypto()
{
    static const CryptoApi s_crypto = []
    {
        CryptoApi api;
        static detail::SharedLibrary s_library(GUARDLINE_CRYPTO_SONAME);
        s_library.Bind(api.digest, "EVP_Digest");
        s_library.Bind(api.sha256, "EVP_sha256");
        s_library.Bind(api.hmac, "HMAC");
        api.ok = s_library.ok();
        if (!api.ok)
            Log::Error("crypto: " + s_library.error() + "; SHA-256 and HMAC give empty results");
        return api;
    }();
    return s_crypto;
}

}  // namespace

std::string Sha256(std::string_view data)
{
    const CryptoApi& crypto = Crypto();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!crypto.ok || crypto.digest(data.data(), data.size(), out, &length, crypto.sha256(), nullptr) != 1)
    {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Sha256Hex(std::string_view data)
{
    return HexLower(Sha256(data));
}

std::string HmacSha256(std::string_view key, std::string_view data)
{
    const CryptoApi& crypto = Crypto();
    if (!crypto.ok)
    {
        return {};
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC() is the one-shot form of the EVP_MAC machinery and is not deprecated in OpenSSL 3.
    static const unsigned char s_emptyKey = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&s_emptyKey) : key.data();
    if (crypto.hmac(crypto.sha256(), keyBytes, static_cast<int>(key.size()),
                    reinterpret_cast<const unsigned char*>(data.data()), data.size(), out,
                    &length) == nullptr)
    {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace engine
