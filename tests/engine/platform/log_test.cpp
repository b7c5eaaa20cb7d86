// The engine log: text from outside reaches the sink and stderr with its control characters
// escaped, so it can neither forge log lines nor drive a terminal.
#include "engine/platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using engine::Log;

TEST(LogTest, EscapeControlMakesControlsVisible)
{
    struct Case
    {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text is unchanged", "status 500: busy", "status 500: busy"},
        {"tab stays", "a\tb", "a\tb"},
        {"line feed and carriage return", "a\r\nb", "a\\r\\nb"},
        {"terminal escape", "\x1b[2J\x1b[31mred", "\\e[2J\\e[31mred"},
        {"other C0 controls and DEL", std::string("a\0b\x07\x7f", 5), "a\\x00b\\x07\\x7f"},
        {"C1 control in UTF-8",
         "x\xc2\x9b"
         "2J",
         "x\\u009b2J"},
        {"other UTF-8 is kept", "caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},
        {"a lone lead byte at the end", "x\xc2", "x\xc2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log::EscapeControl(c.in), c.out);
    }
}

TEST(LogTest, MessagesReachTheSinkOnOneLine)
{
    std::vector<std::string> seen;
    Log::Sink previous = Log::SetSink(
        [&seen](engine::LogLevel, std::string_view message)
        {
            seen.emplace_back(message);
            return true;
        });
    // A server's message trying to start a forged line and clear the screen.
    Log::Warning("analytics: server said: bad\nerror: forged line\x1b[2J");
    // The debug log's own leading spacing passes.
    Log::Info("\n\nchannel :: text\r");
    Log::SetSink(std::move(previous));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "analytics: server said: bad\\nerror: forged line\\e[2J");
    EXPECT_EQ(seen[1], "\n\nchannel :: text\\r");
}
}  // namespace
