// JsonSerializer when memory runs out: neither direction lets std::bad_alloc out. This binary
// replaces the global operator new so that a test can refuse every allocation above a size.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "core/utils/json_serializer.h"

namespace
{
// Allocations above this many bytes fail, on the thread that set it.
thread_local std::size_t t_failAbove = SIZE_MAX;

// Refuses large allocations while it lives.
class LargeAllocationsFail
{
public:
    explicit LargeAllocationsFail(std::size_t limit) { t_failAbove = limit; }
    LargeAllocationsFail(const LargeAllocationsFail&) = delete;
    LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
    ~LargeAllocationsFail() { t_failAbove = SIZE_MAX; }
};
}  // namespace

void* operator new(std::size_t size)
{
    if (size > t_failAbove)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

constexpr std::size_t LIMIT = 256 * 1024;

TEST(JsonSerializerMemoryTest, ReaderFailsCleanlyWhenMemoryRunsOut)
{
    // A long string that needs decoding (its text cannot be viewed in place), and a long list.
    const std::string escaped = "\"\\n" + std::string(4 * LIMIT, 'a') + "\"";
    std::string list = "[";
    for (std::size_t i = 0; i < LIMIT; ++i)
        list += "1,";
    list += "]";
    for (const std::string* json : {&escaped, static_cast<const std::string*>(&list)})
    {
        bool success = true;
        Value decoded;
        {
            LargeAllocationsFail fail(LIMIT);
            EXPECT_NO_THROW(decoded = JsonSerializer::JsonDecode(*json, success));
        }
        EXPECT_FALSE(success);
        EXPECT_TRUE(decoded.IsNull());
        // Nothing of the failed call stays behind: with memory the same text reads.
        decoded = JsonSerializer::JsonDecode(*json, success);
        EXPECT_TRUE(success);
        EXPECT_FALSE(decoded.IsNull());
    }
    EXPECT_EQ(JsonSerializer::JsonDecode("[1, \"x\"]"), Value(Value::List{1, "x"}));
}

TEST(JsonSerializerMemoryTest, WriterFailsCleanlyWhenMemoryRunsOut)
{
    const Value big(std::string(4 * LIMIT, 'a'));
    Value::Map map;
    map.Set("k", big);
    std::string buffer = "kept";
    int consumed = 0;
    {
        LargeAllocationsFail fail(LIMIT);
        std::optional<std::string> text;
        EXPECT_NO_THROW(text = JsonSerializer::JsonEncode(big));
        EXPECT_EQ(text, std::nullopt);
        bool appended = true;
        EXPECT_NO_THROW(appended = JsonSerializer::JsonEncode(big, buffer));
        EXPECT_FALSE(appended);
        // A consumer that copies the text runs out of memory the same way.
        bool handed = true;
        EXPECT_NO_THROW(handed = JsonSerializer::JsonEncode(map,
                                                            [&consumed](std::string_view json)
                                                            {
                                                                ++consumed;
                                                                const std::string copy(json);
                                                            }));
        EXPECT_FALSE(handed);
    }
    EXPECT_EQ(buffer, "kept");
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(JsonSerializer::JsonEncode(big)->size(), 4 * LIMIT + 2);
}

}  // namespace
