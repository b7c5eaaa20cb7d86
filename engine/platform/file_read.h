// Whole-file reads with a size limit, for every file the program reads (content, preferences,
// input scripts, fonts): a file above its limit, or one that never ends (/dev/zero, a pipe), is
// refused with a message that names it and the limit instead of filling the memory. Thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine
{
// Limits of the program's file kinds, in bytes.
inline constexpr std::size_t CONTENT_FILE_LIMIT = 64u << 20;       // scenes, templates, assets, sounds
inline constexpr std::size_t PREFERENCES_FILE_LIMIT = 256u << 20;  // prefs.json
inline constexpr std::size_t SCRIPT_FILE_LIMIT = 16u << 20;        // input scripts

// Why a read failed.
enum class FileReadError
{
    NONE,
    MISSING,     // no such file
    FOLDER,      // a folder, not a file
    TOO_LARGE,   // more than the limit
    UNREADABLE,  // any other error (permissions, I/O)
};

// The whole content of the file at `path` (following links) when it holds at most `limit`
// bytes; otherwise nullopt, with `outError` set to the reason as a phrase to put after the path
// ("is larger than the limit of 64 MiB", "is a folder, not a file") and `outKind`, when given, to
// its kind.
// Reads at most `limit` + 1 bytes whatever the file is.
std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit, std::string& outError,
                                           FileReadError* outKind = nullptr);

// "64 MiB", "512 KiB" or "100 bytes": a limit as people read it.
std::string DescribeByteCount(std::size_t bytes);

}  // namespace engine
