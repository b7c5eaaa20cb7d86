// Bounded whole-file reads: what fits is read whole, and anything else (too large, endless, a
// folder, missing) is refused with its reason, without reading more than the limit.
#include "engine/platform/file_read.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/world/temp_dir.h"

namespace
{
using engine::FileReadError;
using engine::ReadFileLimited;

// The reason strings expected below spell this value out as "64 KiB", so changing it means
// changing them too.
constexpr std::size_t LIMIT = 64 * 1024;

TEST(FileReadTest, ReadsWhatFitsAndRefusesTheRestWithItsReason)
{
    testing_support::TempDir dir;
    std::ofstream(dir.File("fits"), std::ios::binary) << std::string(LIMIT, 'x');
    // One byte past the limit is the smallest size that must be refused. With "fits" at exactly
    // 65536 bytes, the pair pins the limit as inclusive.
    std::ofstream(dir.File("one more"), std::ios::binary) << std::string(LIMIT + 1, 'x');
    std::ofstream(dir.File("empty"), std::ios::binary);
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_symlink(dir.File("fits"), dir.File("link"));

    struct Case
    {
        std::string path;
        FileReadError kind;
        std::string reason;
        // Compared only when text came back, so the 0 in the refused cases is never checked.
        std::size_t size;
    };
    const Case cases[] = {
        {dir.File("fits"), FileReadError::NONE, "", LIMIT},
        {dir.File("link"), FileReadError::NONE, "", LIMIT},
        {dir.File("empty"), FileReadError::NONE, "", 0},
        {dir.File("one more"), FileReadError::TOO_LARGE, "is larger than the limit of 64 KiB", 0},
        // A device without a size: read up to the limit, then refused.
        {"/dev/zero", FileReadError::TOO_LARGE, "is larger than the limit of 64 KiB", 0},
        {dir.File("folder"), FileReadError::FOLDER, "is a folder, not a file", 0},
        {dir.File("missing"), FileReadError::MISSING, "no such file", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string error;
        // Starts at a kind that no case expects, so a call that leaves it unwritten fails, even on
        // a successful read, which must set NONE.
        FileReadError kind = FileReadError::UNREADABLE;
        const std::optional<std::string> text = ReadFileLimited(c.path, LIMIT, error, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(error, c.reason);
        // The empty file must give a present string of size 0, which is distinct from the absent
        // value of a refusal.
        EXPECT_EQ(text.has_value(), c.kind == FileReadError::NONE);
        if (text)
        {
            EXPECT_EQ(text->size(), c.size);
        }
    }
}

TEST(FileReadTest, APipeIsReadAsItComesAndStopsAtTheLimit)
{
    testing_support::TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that goes on after the reader stops gets EPIPE rather than the signal.
    ::signal(SIGPIPE, SIG_IGN);
    // 32 KiB must arrive whole, ended by the writer closing the pipe; 256 KiB must be refused.
    for (const std::size_t written : {LIMIT / 2, 4 * LIMIT})
    {
        SCOPED_TRACE(written);
        // Opening a FIFO blocks until its other end is opened too, so writer and reader need
        // separate threads.
        std::thread writer(
            [&]
            {
                std::ofstream out(fifo, std::ios::binary);
                out << std::string(written, 'p');
            });
        std::string error;
        const std::optional<std::string> text = ReadFileLimited(fifo, LIMIT, error);
        // Joined before the checks: a failing ASSERT_TRUE returns from the test, and destroying a
        // thread that is still joinable ends the process.
        writer.join();
        if (written <= LIMIT)
        {
            ASSERT_TRUE(text) << error;
            EXPECT_EQ(text->size(), written);
        }
        else
        {
            EXPECT_FALSE(text);
            EXPECT_EQ(error, "is larger than the limit of 64 KiB");
        }
    }
}

TEST(FileReadTest, LimitsReadAsPeopleWriteThem)
{
    EXPECT_EQ(engine::DescribeByteCount(engine::PREFERENCES_FILE_LIMIT), "256 MiB");
    EXPECT_EQ(engine::DescribeByteCount(512 * 1024), "512 KiB");
    // 1000 is less than 1024, so it stays an exact byte count and is not rounded to 1 KiB.
    EXPECT_EQ(engine::DescribeByteCount(1000), "1000 bytes");
}
}  // namespace
