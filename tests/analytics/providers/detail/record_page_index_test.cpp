// The local store's page index against a plain map of the same operations: random stores,
// re-stores, forgets and clears over many rebuilds, with hinted and unhinted finds.
#include "analytics/providers/detail/record_page_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace
{
using VXAnalytics::Analytics::Detail::RecordPageIndex;

TEST(RecordPageIndex, AgreesWithAPlainMapThroughStoresForgetsAndRebuilds)
{
    std::mt19937 random(20261223);
    RecordPageIndex index;
    std::map<std::string, int32_t> pageOf;  // the model: id -> page
    std::map<int32_t, std::string> idOn;    // page -> id
    auto idFor = [](unsigned n) { return "id-" + std::to_string(n) + std::string(n % 7, 'x'); };
    auto forgetPage = [&](int32_t page)
    {
        if (auto it = idOn.find(page); it != idOn.end())
        {
            pageOf.erase(it->second);
            idOn.erase(it);
        }
    };
    for (int step = 0; step < 60000; ++step)
    {
        const auto action = static_cast<unsigned>(random() % 100);
        const std::string id = idFor(static_cast<unsigned>(random() % 3000));
        const auto page = static_cast<int32_t>(random() % 2500);
        if (action < 55)
        {
            // Store: the page's earlier record and the id's earlier page are replaced.
            index.Set(id, page);
            if (auto it = pageOf.find(id); it != pageOf.end())
                forgetPage(it->second);
            forgetPage(page);
            pageOf[id] = page;
            idOn[page] = id;
        }
        else if (action < 95)
        {
            index.ErasePage(page);
            forgetPage(page);
        }
        else if (action == 99 && step % 50 == 0)
        {
            index.Clear();
            pageOf.clear();
            idOn.clear();
        }
        const auto expected = pageOf.count(id) ? pageOf[id] : -1;
        ASSERT_EQ(index.Find(id), expected) << "step " << step;
        ASSERT_EQ(index.Find(id, page), expected) << "step " << step << " with a hint";
        ASSERT_EQ(index.Size(), pageOf.size()) << "step " << step;
    }
    for (const auto& [id, page] : pageOf)
        EXPECT_EQ(index.Find(id, page), page);
    EXPECT_EQ(index.Find(""), -1);
    EXPECT_EQ(index.Find("never-stored"), -1);
}

}  // namespace
