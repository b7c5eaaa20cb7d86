// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks). Stateless and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine
{
// Whether the decoder skips spaces, tabs, CR and LF (line-wrapped Base64) or rejects them.
enum class Base64Whitespace
{
    Reject,
    Skip
};

std::string Base64Encode(std::string_view bytes);
// The bytes of padded standard Base64 `text`; nullopt for a character outside the alphabet
// (whitespace too, unless skipped), data after padding, or missing or misplaced padding.
std::optional<std::string> Base64Decode(std::string_view text,
                                        Base64Whitespace whitespace = Base64Whitespace::Reject);
}  // namespace engine
