/*
 * Checks both outcomes of a failed ENGINE_ASSERT: the call into an installed handler, and the
 * default abort. The handler is state shared by the whole process, so the first test puts back the
 * one it replaced. Each test asks AssertsEnabled() first, since a build may compile the checks
 * out.
 */
#include "engine/debug/assert.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
struct AssertFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void ThrowingHandler(const char* file, int line, const char* condition, const char* message)
{
    // Throwing leaves the failed check without ending the process, and joining all four arguments
    // lets the test search one string.
    throw AssertFailure(std::string(file) + ":" + std::to_string(line) + ": " + condition + ": " + message);
}

int g_evaluations = 0;
bool CountedFalse()
{
    ++g_evaluations;
    return false;
}
}  // namespace

TEST(AssertTest, FailedCheckReachesTheInstalledHandlerWithItsSite)
{
    engine::AssertHandler previous = engine::SetAssertHandler(&ThrowingHandler);
    g_evaluations = 0;
    if (engine::AssertsEnabled())
    {
        try
        {
            ENGINE_ASSERT(CountedFalse(), "the index is in range");
            FAIL() << "the check did not fire";
        }
        catch (const AssertFailure& failure)
        {
            const std::string text = failure.what();
            EXPECT_NE(text.find("assert_test.cpp"), std::string::npos) << text;
            EXPECT_NE(text.find("CountedFalse()"), std::string::npos) << text;
            EXPECT_NE(text.find("the index is in range"), std::string::npos) << text;
        }
        EXPECT_EQ(g_evaluations, 1);
        ENGINE_ASSERT(true, "never fires");
    }
    else
    {
        // Compiled out: the condition is not even evaluated.
        ENGINE_ASSERT(CountedFalse(), "compiled out");
        EXPECT_EQ(g_evaluations, 0);
    }
    // Restores the earlier handler and, through the returned one, confirms that ThrowingHandler
    // was still installed.
    EXPECT_EQ(engine::SetAssertHandler(previous), &ThrowingHandler);
}

TEST(AssertTest, DefaultHandlerAborts)
{
    if (!engine::AssertsEnabled())
        GTEST_SKIP() << "asserts are compiled out in this build";
    engine::SetAssertHandler(nullptr);
    // The death test runs the statement in a child process, so the abort spares the runner.
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "arithmetic"), "check failed: 1 \\+ 1 == 3 \\(arithmetic\\)");
}
