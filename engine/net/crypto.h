// Digests and HMAC, for request signing and content checks: SHA-256 and HMAC-SHA256 through
// OpenSSL libcrypto, loaded at the first call (when it cannot be loaded they return "" and the
// reason is logged once), MD5 in plain C++.
//
// Byte strings are std::string / std::string_view holding raw bytes (any value, NUL included).
// Every function is thread-safe; otherwise allocation is the only thing that can fail (it throws
// std::bad_alloc like any string operation).

#pragma once

#include <string>
#include <string_view>

// Base64 is in engine/net/base64.h (included for the callers of the digests that encode them).
#include "engine/net/base64.h"

namespace engine
{

// Lower-case hex of the MD5 digest of `data` (32 characters). For checksums, not for security.
std::string Md5Hex(std::string_view data);

// The raw 32-byte SHA-256 digest of `data`.
std::string Sha256(std::string_view data);

// Lower-case hex of the SHA-256 digest of `data` (64 characters).
std::string Sha256Hex(std::string_view data);

// The raw 32-byte HMAC-SHA256 of `data` under `key` (a key of any length, as RFC 2104 allows).
std::string HmacSha256(std::string_view key, std::string_view data);

// Two lower-case hex digits per byte of `bytes`.
std::string HexLower(std::string_view bytes);

}  // namespace engine
