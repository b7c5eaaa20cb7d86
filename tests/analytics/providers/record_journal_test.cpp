// The provider's journal: what a killed run leaves is read back (pending records only, in order),
// a damaged or cut-off file costs only its damaged lines, the file is trimmed as records settle,
// hosts hear of every change, and two users of one file are refused.
#include "analytics/providers/record_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analytics/providers/analytic_provider_local_storage.h"
#include "common/world/temp_dir.h"
#include "core/utils/json_serializer.h"

namespace
{
using VXAnalytics::Analytics::AnalyticProviderLocalStorage;
using VXAnalytics::Analytics::RecordJournal;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

struct Record
{
    std::string id;
    std::string json;
};

// A record as the provider journals it: its field map with an id, as JSON text.
Record MakeRecord(int n, std::size_t padding = 0)
{
    Value map = Value::MakeMap();
    map["n"] = n;
    if (padding > 0)
        map["pad"] = std::string(padding, 'x');
    Record record;
    record.id = AnalyticProviderLocalStorage::EnsureRecordId(map);
    record.json = JsonSerializer::JsonEncode(map).value_or("");
    return record;
}

std::vector<int> Numbers(const std::vector<Value>& records)
{
    std::vector<int> numbers;
    for (const Value& record : records)
        numbers.push_back(record.Find("n") ? record.Find("n")->AsInt().value_or(-1) : -1);
    return numbers;
}

class RecordJournalTest : public ::testing::Test
{
protected:
    std::string Path() const { return dir.File(RecordJournal::FILE_NAME); }
    std::uintmax_t FileSize() const { return std::filesystem::file_size(Path()); }
    testing_support::TempDir dir;
};

TEST_F(RecordJournalTest, AKilledRunLeavesItsPendingRecordsInOrderAndNothingElse)
{
    std::vector<Record> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(MakeRecord(i));
    {
        RecordJournal journal;
        EXPECT_TRUE(journal.Open(Path()).empty());
        ASSERT_TRUE(journal.IsOpen());
        for (const Record& r : records)
            ASSERT_TRUE(journal.Add(r.id, r.json));
        EXPECT_TRUE(journal.Add(records[0].id, records[0].json)) << "already on disk";
        journal.Settle({records[1].id, records[4].id, "never-journaled"});
        EXPECT_EQ(journal.PendingCount(), 4u);
        // Destroyed without settling the rest: what a kill leaves.
    }
    RecordJournal next;
    const std::vector<Value> replayed = next.Open(Path());
    EXPECT_EQ(Numbers(replayed), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(AnalyticProviderLocalStorage::RecordId(replayed[0]), records[0].id) << "ids survive";
    EXPECT_EQ(next.Replayed().added, 6u);
    EXPECT_EQ(next.Replayed().settled, 2u);
    EXPECT_EQ(next.PendingCount(), 4u);
    // The file now holds just those four: reading it once more gives them again, and settling them
    // all leaves an empty file.
    const std::uintmax_t size = FileSize();
    EXPECT_EQ(size, next.FileBytes());
    next.Close();
    RecordJournal third;
    EXPECT_EQ(Numbers(third.Open(Path())), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(FileSize(), size);
    third.Settle({records[0].id, records[2].id, records[3].id, records[5].id});
    EXPECT_EQ(FileSize(), 0u);
    EXPECT_EQ(third.GetStats().truncations, 1u);
    third.Close();
    RecordJournal fourth;
    EXPECT_TRUE(fourth.Open(Path()).empty());
}

TEST_F(RecordJournalTest, DamagedAndCutOffLinesCostOnlyThemselves)
{
    const Record a = MakeRecord(1);
    const Record b = MakeRecord(2);
    const Record c = MakeRecord(3);
    const Record d = MakeRecord(4);
    {
        std::ofstream out(Path(), std::ios::binary);
        out << "+" << a.json << "\n"
            << "garbage that is no entry\n"
            << "+{not json\n"
            << "+{\"n\": 9}\n"  // a record without an id cannot be settled: skipped
            << "+" << b.json << "\n"
            << "\n"
            << "-" << a.id << "  unknown-id\n"
            << "+" << c.json << "\n"
            << "+" << d.json.substr(0, d.json.size() / 2);  // the write the kill cut short
    }
    RecordJournal journal;
    const std::vector<Value> replayed = journal.Open(Path());
    EXPECT_EQ(Numbers(replayed), (std::vector<int>{2, 3}));
    EXPECT_EQ(journal.Replayed().unreadable, 4u);
    EXPECT_TRUE(journal.Replayed().tornTail);
    // The torn half line is gone from the file, so the next append starts a line of its own.
    ASSERT_TRUE(journal.Add(d.id, d.json));
    journal.Close();
    RecordJournal next;
    EXPECT_EQ(Numbers(next.Open(Path())), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(next.Replayed().tornTail);
    EXPECT_EQ(next.Replayed().unreadable, 0u);
}

TEST_F(RecordJournalTest, ALongRunOfSettledRecordsIsCompactedToThePendingOnes)
{
    RecordJournal journal;
    journal.Open(Path());
    // One record stays pending all along (a batch the stream never answers) while thousands
    // pass through: the file is replaced by its pending lines instead of growing for ever.
    const Record stuck = MakeRecord(-1);
    ASSERT_TRUE(journal.Add(stuck.id, stuck.json));
    for (int i = 0; i < 6000; ++i)
    {
        const Record r = MakeRecord(i, 300);
        ASSERT_TRUE(journal.Add(r.id, r.json));
        journal.Settle({r.id});
    }
    EXPECT_GE(journal.GetStats().compactions, 1u);
    EXPECT_LT(FileSize(), RecordJournal::COMPACT_MIN_BYTES + 4096);
    EXPECT_EQ(FileSize(), journal.FileBytes());
    EXPECT_FALSE(std::filesystem::exists(Path() + ".new"));
    const Record last = MakeRecord(7000);
    ASSERT_TRUE(journal.Add(last.id, last.json)) << "appends go on in the new file";
    journal.Close();
    RecordJournal next;
    EXPECT_EQ(Numbers(next.Open(Path())), (std::vector<int>{-1, 7000}));
}

TEST_F(RecordJournalTest, EveryChangeIsAnnouncedOnceAfterItReachedTheFile)
{
    std::vector<std::uintmax_t> sizes;
    RecordJournal::ChangedHook previous = RecordJournal::SetChangedHook(
        [&](const std::string& path)
        {
            EXPECT_EQ(path, Path());
            sizes.push_back(std::filesystem::file_size(path));
        });
    RecordJournal journal;
    journal.Open(Path());
    EXPECT_TRUE(sizes.empty()) << "opening an empty journal changes nothing";
    const Record a = MakeRecord(1);
    const Record b = MakeRecord(2);
    journal.Add(a.id, a.json);
    journal.Add(b.id, b.json);
    journal.Settle({a.id});
    journal.Settle({"unknown"});  // nothing to write
    journal.Settle({b.id});
    RecordJournal::SetChangedHook(std::move(previous));
    const std::uintmax_t line = a.json.size() + 2;
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0], line);
    EXPECT_EQ(sizes[1], 2 * line);
    EXPECT_GT(sizes[2], 2 * line) << "the settle line";
    EXPECT_EQ(sizes[3], 0u) << "nothing pending: truncated";
}

TEST_F(RecordJournalTest, RefusesASecondUserAndRecordsItCannotKeep)
{
    RecordJournal first;
    first.Open(Path());
    ASSERT_TRUE(first.IsOpen());
    const Record a = MakeRecord(1);
    first.Add(a.id, a.json);
    // Another copy of the game over the same folder must not read, trim or replay it.
    RecordJournal second;
    EXPECT_TRUE(second.Open(Path()).empty());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(second.Add(a.id, a.json));
    EXPECT_EQ(first.PendingCount(), 1u);

    // Ids that would split a settle line, and texts that would split the journal's lines.
    EXPECT_FALSE(first.Add("two words", a.json));
    EXPECT_FALSE(first.Add("", a.json));
    EXPECT_FALSE(first.Add("id-1", "{\"a\":\n1}"));
    EXPECT_EQ(first.PendingCount(), 1u);
    first.Close();
    RecordJournal third;
    EXPECT_EQ(third.Open(Path()).size(), 1u) << "free again once the first one closed";
}

TEST_F(RecordJournalTest, AFolderThatCannotHoldTheJournalLeavesItClosed)
{
    RecordJournal journal;
    EXPECT_TRUE(journal.Open(dir.File("missing/folder/journal.txt")).empty());
    EXPECT_FALSE(journal.IsOpen());
    const Record a = MakeRecord(1);
    EXPECT_FALSE(journal.Add(a.id, a.json));
    journal.Settle({a.id});  // harmless
}

}  // namespace
