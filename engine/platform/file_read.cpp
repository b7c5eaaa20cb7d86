/*
 * Turns a file into one string, or into a reason phrase and an error kind. ReadFileLimited opens
 * the path, rules out folders and files whose recorded size is over the limit, then reads in
 * pieces of up to 64 KiB and checks the total before each append. Failures leave through Fail,
 * which fills the outputs, while a small owner object closes the descriptor on every return path.
 */
#include "engine/platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace engine
{
namespace
{
// Closes the descriptor when the read ends, however it ends.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    // A copy would close the same descriptor number twice, and by then it could belong to another
    // file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Returns nullopt so that a caller can set the outputs and leave in one statement; `outKind` may
// be null.
std::optional<std::string> Fail(const std::string& message, FileReadError kind, std::string& outError,
                                FileReadError* outKind)
{
    outError = message;
    if (outKind)
        *outKind = kind;
    return std::nullopt;
}
}  // namespace

std::string DescribeByteCount(std::size_t bytes)
{
    // A unit is used only when it divides the count exactly, so nothing is rounded: 1572864 gives
    // "1536 KiB" and 1500 gives "1500 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit, std::string& outError,
                                           FileReadError* outKind)
{
    if (outKind)
        *outKind = FileReadError::NONE;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
    {
        // Copied at once, since building the message may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Fail("no such file", FileReadError::MISSING, outError, outKind);
        return Fail(std::string("cannot open: ") + std::strerror(error), FileReadError::UNREADABLE, outError,
                    outKind);
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        return Fail(std::string("cannot read: ") + std::strerror(errno), FileReadError::UNREADABLE, outError,
                    outKind);
    // Opening a folder read-only succeeds on Linux, so it has to be caught here to get its own
    // kind.
    if (S_ISDIR(info.st_mode))
        return Fail("is a folder, not a file", FileReadError::FOLDER, outError, outKind);
    const std::string tooLarge = "is larger than the limit of " + DescribeByteCount(limit);
    // Refuses an oversized regular file before any memory is reserved for it; exactly `limit`
    // bytes is accepted.
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > limit)
        return Fail(tooLarge, FileReadError::TOO_LARGE, outError, outKind);
    std::string text;
    try
    {
        if (S_ISREG(info.st_mode))
            text.reserve(static_cast<std::size_t>(info.st_size));
    }
    catch (const std::bad_alloc&)
    {
        return Fail("not enough memory to read it", FileReadError::UNREADABLE, outError, outKind);
    }
    char buffer[65536];
    while (true)
    {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(std::string("cannot read: ") + std::strerror(errno), FileReadError::UNREADABLE,
                        outError, outKind);
        }
        // End of file; an empty file gets here on the first pass and yields an empty string, not
        // nullopt.
        if (n == 0)
            break;
        // A file that grew, or one with no size (a device, a pipe), stops at the limit.
        if (text.size() + static_cast<std::size_t>(n) > limit)
            return Fail(tooLarge, FileReadError::TOO_LARGE, outError, outKind);
        try
        {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        catch (const std::bad_alloc&)
        {
            return Fail("not enough memory to read it", FileReadError::UNREADABLE, outError, outKind);
        }
    }
    return text;
}

}  // namespace engine
