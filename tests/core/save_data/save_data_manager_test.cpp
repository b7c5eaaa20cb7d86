// The bucketed save store: routing, stored form, legacy and damaged entries, typed reads,
// holders, and what survives a restart (a new world over the same data folder).
#include "core/save_data/save_data_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>  // the JSON codec of the stored lists
#include <optional>
#include <ostream>
#include <string>

#include "common/world/temp_dir.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/save_data/builtin_buckets.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"
#include "engine/platform/player_prefs.h"

namespace VXCore::Utils
{
// Readable failure output: the value's JSON text.
void PrintTo(const Value& value, std::ostream* out)
{
    // GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the
    // namespace of Value. JsonEncode() yields an empty optional for a value it cannot encode,
    // hence the test before the dereference.
    const std::optional<std::string> text = JsonSerializer::JsonEncode(value);
    *out << (text ? *text : std::string("<unencodable>"));
}
}  // namespace VXCore::Utils

namespace
{
using VXCore::Debugging::Debugger;
using VXCore::SaveData::BucketBase;
using VXCore::SaveData::SaveDataManager;
using VXCore::Utils::Compression;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

// The name serves twice: the store finds the bucket by it, and the preference entry lies under it.
// Tests can therefore plant a raw entry here before a store starts.
constexpr const char* TEST_BUCKET = "BUCKET_TEST";

// A project bucket owning a few keys and counting its load hook.
class TestBucket : public BucketBase
{
public:
    // Static, because the store owns the bucket and each Start() makes a new one; SetUp() puts it
    // back to zero.
    inline static int s_processed = 0;
    void AddKeys(KeyBucketDict& dict) override
    {
        // A stored key is the registered key with the sub-key appended and no separator: "agreed_"
        // with "terms" becomes "agreed_terms", while "int_key" with "ten" becomes "int_keyten".
        // Only the first part is registered.
        for (const char* key :
             {"int_key", "float_key", "string_key", "long_key", "list_key", "dict_key", "agreed_"})
            AddKey(dict, key);
    }
    std::string GetBucketKey() const override { return TEST_BUCKET; }
    void ProcessDataFromDisk() override { ++s_processed; }
};

// Registers a key a built-in bucket already owns.
class ClashingBucket : public BucketBase
{
public:
    // BUCKET_DEVICE registers this key earlier, since the built-in buckets come before the
    // project's, so this is the registration that loses.
    void AddKeys(KeyBucketDict& dict) override { AddKey(dict, "vendor_id"); }
    std::string GetBucketKey() const override { return "BUCKET_CLASH"; }
};

// Supplies the project's buckets when the store is initialised. They follow the six built-in ones,
// which makes TestBucket the seventh.
class TestDelegate : public SaveDataManager::IDelegate
{
public:
    // Has to be set before Start(), because the buckets are made during it. Off by default, so
    // that the other tests see neither the extra bucket nor its error.
    bool withClash = false;
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& bucketsToAdd) override
    {
        bucketsToAdd.push_back(std::make_unique<TestBucket>());
        if (withClash)
            bucketsToAdd.push_back(std::make_unique<ClashingBucket>());
    }
};

// Runs a store over the preferences of the fixture's world. Changes live in the store until a
// save, and a restart replaces both store and world while the data folder stays, so what is read
// afterwards has come from disk.
class SaveDataTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // The world comes first: the store started below reads its entries from this world's
        // preferences.
        WorldTest::SetUp();
        // While the log is shut down, messages for any channel land in the default history, which
        // is where ErrorCount() and LastError() look.
        Debugger::Shutdown();
        // Before Start(), which runs the load hook: cleared afterwards, the count would read 0
        // instead of 1.
        TestBucket::s_processed = 0;
        Start();
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the store goes while the world it was started in still exists.
        store.reset();
        WorldTest::TearDown();
        Debugger::Shutdown();
    }
    void Start()
    {
        // Entries are loaded during the start, so a test that plants one has to do it before this
        // call.
        store = std::make_unique<SaveDataManager>();
        store->Initialise(&del);
    }
    // Save, flush, and come back in a new world over the same folder.
    void Restart()
    {
        // Unsaved changes would be lost with the store. Bucket pointers taken before a restart
        // dangle after it and have to be fetched again.
        store->Save();
        store.reset();
        // The fixture's Reset() makes a new world over the same folder; the store has to be gone
        // by then and is started again only once the new world exists.
        Reset();
        Start();
    }
    // Tests compare this with a count taken just before the step under test, as earlier steps may
    // have logged errors of their own.
    size_t ErrorCount() const { return Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM).size(); }
    // Needs at least one message in the history, since back() of an empty deque is undefined. The
    // reference points into the history itself, so read it before logging more.
    const std::string& LastError() const { return Debugger::GetSystemLogs(Debugger::DEFAULT_SYSTEM).back(); }

    // Declared before the store and so destroyed after it: Initialise() is given a plain pointer
    // to this object.
    TestDelegate del;
    std::unique_ptr<SaveDataManager> store;
};

TEST_F(SaveDataTest, FreshInstallGivesDefaultsAndRunsEveryLoadHook)
{
    // The hook runs once per start even when the bucket has no stored entry.
    EXPECT_EQ(TestBucket::s_processed, 1);
    EXPECT_EQ(store->GetBuckets().size(), 7u);
    EXPECT_EQ(store->GetInt("int_key", "", 7), 7);
    EXPECT_EQ(store->GetString("string_key", "", "d"), "d");
    EXPECT_EQ(store->GetLong("long_key", "", -3), -3);
    EXPECT_TRUE(store->GetList<int>("list_key", "").empty());
    // Neither the start nor the reads above create an entry: a default is handed back, not stored.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TEST_BUCKET));
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(SaveDataTest, BuiltInBucketsComeInOrderAndOwnTheirKeys)
{
    // The order is part of the check: built-in buckets first, in this sequence, then the
    // delegate's.
    const std::vector<std::string> expected = {
        "BUCKET_DEVICE", "BUCKET_USE_STATS",      "BUCKET_DEBUG",
        "Audio",         "BUCKET_HAPTIC_MANAGER", "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE",
        TEST_BUCKET};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(store->GetBuckets()[i]->GetBucketKey(), expected[i]);
    const std::pair<const char*, const char*> routes[] = {
        {"vendor_id", "BUCKET_DEVICE"},
        {"stats_boot_count", "BUCKET_USE_STATS"},
        {"original_install_version", "BUCKET_USE_STATS"},
        {"debugger_settings", "BUCKET_DEBUG"},
        {"MUSIC_ENABLED", "Audio"},
        {"SFX_ENABLED", "Audio"},
        {"haptic_enabled", "BUCKET_HAPTIC_MANAGER"},
        {"item_json", "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE"},
    };
    for (const auto& [key, bucket] : routes)
    {
        // An assertion rather than an expectation, because the next line dereferences the pointer.
        ASSERT_NE(store->GetBucketForKey(key), nullptr) << key;
        EXPECT_EQ(store->GetBucketForKey(key)->GetBucketKey(), bucket) << key;
    }
    EXPECT_EQ(store->GetBucketForKey("nobody"), nullptr);
}

TEST_F(SaveDataTest, ValuesSurviveARestartWithTheirKinds)
{
    // Bool and int share a form: true stored here reads as 1 through GetInt(). The sub-key "ten"
    // below makes a separate value, so this one is not overwritten.
    store->SetBool("int_key", "", true);
    EXPECT_EQ(store->GetInt("int_key", "", 0), 1);
    store->SetInt("int_key", "ten", 2000000000);
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through floating
    // point would bring back 9007199254740992.
    store->SetLong("long_key", "", 9007199254740993LL);
    store->SetLong("long_key", "neg", -42);
    store->SetFloat("float_key", "", 3.0f);
    store->SetFloat("float_key", "small", 0.00001f);
    // The bytes cover a two-byte and a four-byte UTF-8 character, and the quotes and newline need
    // escaping in JSON.
    store->SetString("string_key", "", "caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\"\n");
    store->SetInt("agreed_", "terms", 5);
    Restart();

    EXPECT_EQ(store->GetBool("int_key", "", false), true);
    EXPECT_EQ(store->GetInt("int_key", "ten", 0), 2000000000);
    EXPECT_EQ(store->GetLong("long_key", "", 0), 9007199254740993LL);
    EXPECT_EQ(store->GetLong("long_key", "neg", 0), -42);
    EXPECT_FLOAT_EQ(store->GetFloat("float_key", "", 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("float_key", "small", 0.0f), 0.00001f);
    EXPECT_EQ(store->GetString("string_key", "", ""), "caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\"\n");
    // The sub-key is part of the stored key; without it the value is not found.
    EXPECT_EQ(store->GetInt("agreed_", "terms", 0), 5);
    EXPECT_EQ(store->GetInt("agreed_", "", -1), -1);
    const Value::Map& values = store->GetBucketForKey("agreed_")->GetData();
    EXPECT_TRUE(values.Contains("agreed_terms"));
    // Written as JSON: 3.0 is "3" and reads back as an int, 1E-05 as a float.
    EXPECT_TRUE(values.Find("float_key")->IsInt());
    // The kind in memory can thus change over a restart, which is why GetFloat() has to accept
    // ints as well.
    EXPECT_TRUE(values.Find("float_keysmall")->IsFloat());
    EXPECT_TRUE(values.Find("int_keyten")->IsInt());
}

TEST_F(SaveDataTest, StoredEntryIsVersionedCompressedBase64OfTheBucketJson)
{
    store->SetInt("int_key", "", 12);
    store->SaveToDisk();
    bool ok = false;
    // The preference entry is itself JSON; the bucket's own JSON lies a layer deeper, inside
    // "data".
    Value record = JsonSerializer::JsonDecode(engine::PlayerPrefs::GetString(TEST_BUCKET), ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(record.IsMap());
    EXPECT_EQ(record.Size(), 3u);
    EXPECT_EQ(*record.Find("version")->AsString(), "0.0.1.0");
    EXPECT_EQ(record.Find("compressed")->AsBool(), true);
    auto json = Compression::DecompressStringGZip(*record.Find("data")->AsString());
    ASSERT_TRUE(json);
    // The expected text comes from the same encoder, so the check is about the wrapping and does
    // not depend on how the encoder spaces its output. An empty optional would compare unequal.
    EXPECT_EQ(*json, JsonSerializer::JsonEncode(Value(Value::Map{{"int_key", Value(12)}})));
    // Untouched buckets are not written.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("BUCKET_DEVICE"));
}

// Values whose text needs every kind of escape, in strings short and long. Invalid UTF-8 is
// written as U+FFFD: `asReadBack` gives the values as a load returns them.
Value::Map EscapeHeavyValues(bool asReadBack)
{
    // FF never occurs in UTF-8, and E2 82 is the start of a three-byte character whose last byte
    // is missing. Each of the three bad bytes turns into one U+FFFD, hence three of them on the
    // read-back side.
    const std::string badBytes = asReadBack ? "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" : "\xFF\xE2\x82";
    // The text has a NUL inside, so its length is taken from the array, less the terminator; built
    // from the bare pointer, the string would end at that NUL.
    const char escapes[] = "quote \" backslash \\ slash / \b\f\n\r\t \x01\x1f\x7f nul \0 end";
    // Every name starts with a key TestBucket registers. The floats 2.5 and 0.25 are exact in
    // binary and have a fraction, so they return as equal floats, where 3.0 would come back as an
    // int.
    return Value::Map{
        {"string_keyescapes", Value(std::string(escapes, sizeof(escapes) - 1))},
        {"string_keyunicode",
         Value("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 and more text to fill a block or two: caf\xC3\xA9 "
               "\xE2\x82\xAC \xF0\x9F\x98\x80 bad " +
               badBytes + " done")},
        {"string_keyrecord",
         Value("{\"event\": \"level_progress\", \"index\": 7, \"device\": \"3f2a9c1e-77b4\", \"state\": "
               "\"COMPLETE\", \"params\": {\"path\": \"C:\\\\saves\\\\slot1\", \"tries\": 3}}")},
        {"int_key", Value(-123456)},
        {"long_key", Value(int64_t{1734567890123LL})},
        {"float_key", Value(2.5f)},
        {"list_key", Value(Value::List{Value(1), Value("two\n"), Value(true), Value(nullptr), Value(0.25f)})},
        {"dict_key", Value(Value::Map{{"nested \"key\"", Value(Value::Map{{"deep", Value("\xC3\xA9")}})},
                                      {"n", Value(3)}})},
    };
}

// The text inside a stored compressed entry.
std::string InnerJson(const std::string& entry)
{
    const Value record = JsonSerializer::JsonDecode(entry);
    // Null when the record has no such member; the condition below tests this pointer, then that
    // the member is text, before it decompresses anything.
    const Value* data = record.Find("data");
    std::optional<std::string> json =
        data && data->AsString() ? Compression::DecompressStringGZip(*data->AsString()) : std::nullopt;
    // The placeholder makes a missing or undecodable entry visible in the failure output instead
    // of ending the test run.
    return json ? *json : std::string("<no compressed data>");
}

// The entry of EscapeHeavyValues(false) as an earlier build stored it.
constexpr const char* EARLIER_ENTRY =
    R"({"version":"0.0.1.0", "compressed":true, "data":"H4sIAAAAAAAA/32Ry04cMRBFf6VUa0P6waQZbyN2iZJFdqkIue0yWGPswY8BNOp/R57uBWzYlKruPbavVWfMJbnwcH/gN85aHTmjxOcaCwMhzEofslf5EYhgbb4BzWQpUKICVLuu61vtbauThVD9KnfAwaCADy/U4HQ0jBK1uvC8B6pDpzRQNbejoWq460AFA08xMRR+LVAiWOc9KJh91AeICcpLlPD1HbMyQNVaaz5WMDHw51CJdUwGJZ4J+cShEEog9Hxif39M8SFxzoQCCF0w/NrsqU2GT07zSo92UHvd89U0zTcrnIsqm/vj968/P+/+3q3GUSX1lJtzbkN53CBJRJTVifOl8bH064GSHF/4cVladhdKC47yqh/Gm913Aejj+hmU/dSk6Xbf9cMoAK2PasOH611DXd7mf70ALC+RAgooqbJo2/MCuuth918AGqc39IyBc2EDhAd+I2yKYT6ixHUHuAjAgHJclnfOSrtgVAIAAA=="})";

TEST_F(SaveDataTest, EntryOfAnEarlierBuildLoadsAndIsWrittenBackTheSame)
{
    // The store from SetUp() has already loaded, so it is dropped and a new one started after the
    // entry is planted.
    store.reset();
    engine::PlayerPrefs::SetString(TEST_BUCKET, EARLIER_ENTRY);
    Start();
    BucketBase* bucket = store->GetBucketForKey("int_key");
    const Value::Map expected = EscapeHeavyValues(true);
    // Wrapped in Value so that a mismatch is printed as JSON by the PrintTo above.
    EXPECT_EQ(Value(bucket->GetData()), Value(expected));

    // Saved again, the bucket's text is the one the earlier build wrote.
    bucket->SetValue("int_key", Value(-123456));
    // SaveToDisk() returns false when nothing is pending. Setting int_key to the number it already
    // holds is enough to make the bucket pending.
    ASSERT_TRUE(bucket->SaveToDisk());
    // The unpacked texts are compared, not the entries: two compressors may pack the same text
    // into different bytes.
    EXPECT_EQ(InnerJson(engine::PlayerPrefs::GetString(TEST_BUCKET)), InnerJson(EARLIER_ENTRY));
}

// A bucket the size of an analytics backlog, its strings taking every escape, comes back whole
// after a restart.
TEST_F(SaveDataTest, LargeBucketWithEscapesSurvivesARestart)
{
    BucketBase* bucket = store->GetBucketForKey("int_key");
    // The temporary map lives until the loop ends, so its values can be moved out of it.
    for (Value::Member& member : EscapeHeavyValues(false))
        bucket->SetValue(member.first, std::move(member.second));
    // Starts from the read-back form, because the invalid bytes written above return as U+FFFD.
    Value::Map expected = EscapeHeavyValues(true);
    for (int i = 0; i < 3000; ++i)
    {
        std::string record = "{\"event\": \"level_progress\", \"index\": " + std::to_string(i) +
                             ", \"note\": \"line\\nbreak \\\"quoted\\\" caf\xC3\xA9\", \"tab\": \"\t\"}";
        // Pads with spaces to between 100 and 299 bytes: record 0 grows from 91 to 100, record 250
        // gets 150. The unpadded text is at most 94 bytes, so nothing is cut off and no character
        // is split.
        record.resize(static_cast<std::size_t>(100 + i % 200), ' ');
        // The copy has to come first, as the next line moves the record away. Setting values on
        // the bucket itself bypasses the store's routing, by which item_json belongs to the
        // analytics bucket.
        expected.Set("item_json" + std::to_string(i), Value(record));
        bucket->SetValue("item_json" + std::to_string(i), Value(std::move(record)));
    }
    Restart();
    // The bucket is looked up again because the pointer from the start of the test died with the
    // old store.
    EXPECT_EQ(Value(store->GetBucketForKey("int_key")->GetData()), Value(expected));
}

TEST_F(SaveDataTest, SavesOnlyWhatChanged)
{
    BucketBase* bucket = store->GetBucketForKey("int_key");
    store->SetInt("int_key", "", 1);
    EXPECT_TRUE(bucket->SaveToDisk());
    // The first save cleared the pending state, so this one has nothing to write and says so by
    // returning false.
    EXPECT_FALSE(bucket->SaveToDisk());
    // Deleting an absent key keeps an earlier unsaved change pending.
    store->SetInt("int_key", "", 2);
    store->DeleteKey("int_key", "absent");
    EXPECT_TRUE(bucket->NeedsSaveToDisk());
    EXPECT_TRUE(bucket->SaveToDisk());
    // With nothing pending, deleting an absent key does not make the bucket pending either;
    // deleting the existing key below does.
    store->DeleteKey("int_key", "absent");
    EXPECT_FALSE(bucket->NeedsSaveToDisk());
    store->DeleteKey("int_key", "");
    EXPECT_TRUE(bucket->NeedsSaveToDisk());
    // Pausing saves, resuming does not.
    store->SetInt("int_key", "", 3);
    store->DoOnApplicationPause(false);
    EXPECT_TRUE(bucket->NeedsSaveToDisk());
    store->DoOnApplicationPause(true);
    EXPECT_FALSE(bucket->NeedsSaveToDisk());
}

// The explicit saves of one operation's steps are one save, made when the outermost batch ends;
// a batch in which nothing asked to save writes nothing, and a pause saves at once.
TEST_F(SaveDataTest, ABatchMakesTheSavesOfItsStepsOne)
{
    // The file shows when a save really reaches disk. The folder is new for each test, so the file
    // is absent at first.
    const std::string prefsPath = data.File("prefs.json");
    {
        SaveDataManager::SaveBatch outer(store.get());
        store->SetInt("int_key", "", 1);
        // Inside a batch, Save() returns true although the write is only noted for later.
        EXPECT_TRUE(store->Save());
        {
            SaveDataManager::SaveBatch inner(store.get());
            store->SetString("string_key", "", "two");
            EXPECT_TRUE(store->Save());
        }
        // The inner batch has ended here and still nothing is written: only the end of the
        // outermost one saves.
        EXPECT_FALSE(std::filesystem::exists(prefsPath)) << "held back until the outer batch ends";
    }
    ASSERT_TRUE(std::filesystem::exists(prefsPath));
    // Removed so that its reappearance proves a further write.
    std::filesystem::remove(prefsPath);
    {
        SaveDataManager::SaveBatch idle(store.get());
        // The change is made without a call to Save(), so the end of the batch leaves it pending
        // in memory.
        store->SetInt("int_key", "", 3);
    }
    EXPECT_FALSE(std::filesystem::exists(prefsPath)) << "nothing asked to save";
    {
        SaveDataManager::SaveBatch batch(store.get());
        store->DoOnApplicationPause(true);
        // Checked while the batch is still open; after the closing brace, the file could also have
        // come from the batch's end.
        EXPECT_TRUE(std::filesystem::exists(prefsPath)) << "a pause is not held back";
    }
    SaveDataManager::SaveBatch none(nullptr);  // without a store: nothing to hold back
    Restart();
    EXPECT_EQ(store->GetInt("int_key", "", 0), 3);
    // Both keys lie in one bucket and a bucket is written whole, so saving the 3 also put "two"
    // back into the file removed above.
    EXPECT_EQ(store->GetString("string_key", "", ""), "two");
}

TEST_F(SaveDataTest, UncompressedLegacyEntryLoadsAndIsRewrittenCompressed)
{
    store.reset();
    // In this older form the bucket's keys stand next to the flag, with no "data" member around
    // them.
    engine::PlayerPrefs::SetString(TEST_BUCKET, "{\"int_key\": 41, \"compressed\": false}");
    Start();
    EXPECT_EQ(store->GetInt("int_key", "", 0), 41);
    store->SaveToDisk();
    EXPECT_NE(engine::PlayerPrefs::GetString(TEST_BUCKET).find("compressed\": false"), std::string::npos)
        << "an unchanged bucket is not rewritten";
    store->SetInt("int_key", "", 42);
    // The changed value makes the bucket pending, so the save inside Restart() writes it, now in
    // the compressed form.
    Restart();
    EXPECT_EQ(store->GetInt("int_key", "", 0), 42);
    Value record = JsonSerializer::JsonDecode(engine::PlayerPrefs::GetString(TEST_BUCKET));
    EXPECT_EQ(record.Find("compressed")->AsBool(), true);
}

TEST_F(SaveDataTest, UnreadableEntryIsKeptAsideAndTheBucketStartsEmpty)
{
    // Valid Base64 around bytes that are not gzip, so decoding gets past the first layer and fails
    // at the second.
    const std::string badGzip = Compression::Base64Encode("not a gzip stream");
    // Both layers unpack here, but the JSON inside is a list where a bucket needs an object.
    const std::string notAnObject = Compression::CompressStringGZip("[1, 2]");
    // The first five texts fail one stage later each: JSON, object, Base64, gzip, then the inner
    // object. The rest lack the data, have a flag of the wrong type or misspell the flag's name.
    const std::string cases[] = {
        "this is not JSON",
        "[1, 2, 3]",
        "{\"compressed\": true, \"data\": \"%%% not base64\"}",
        "{\"compressed\": true, \"data\": \"" + badGzip + "\"}",
        "{\"compressed\": true, \"data\": \"" + notAnObject + "\"}",
        "{\"compressed\": true}",
        "{\"compressed\": \"yes\", \"int_key\": 3}",
        // The record with its flag's name damaged is not an uncompressed map.
        "{\"version\": \"0.0.1.0\", \"compresed\": true, \"data\": \"" +
            Compression::CompressStringGZip("{}") + "\"}",
    };
    for (const std::string& text : cases)
    {
        store.reset();
        // Also drops the copy set aside by the previous case; with that name taken, this text
        // would be filed under a numbered one.
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetString(TEST_BUCKET, text);
        const size_t errorsBefore = ErrorCount();
        Start();
        EXPECT_EQ(store->GetInt("int_key", "", -1), -1) << text;
        EXPECT_TRUE(store->GetBucketForKey("int_key")->GetData().Empty()) << text;
        EXPECT_EQ(engine::PlayerPrefs::GetString(std::string(TEST_BUCKET) + ".corrupt"), text);
        // Exactly one report per damaged entry; as an assertion it also makes sure LastError() has
        // something to return.
        ASSERT_EQ(ErrorCount(), errorsBefore + 1) << text;
        EXPECT_NE(LastError().find(TEST_BUCKET), std::string::npos) << LastError();
        // The store stays usable and a later save keeps the damaged text aside.
        store->SetInt("int_key", "", 9);
        store->Save();
        EXPECT_EQ(engine::PlayerPrefs::GetString(std::string(TEST_BUCKET) + ".corrupt"), text);
    }
}

// A bucket entry in the preference file that is not text (an object, a list, null, true, a
// number) is kept aside alone: the other buckets keep their values.
TEST_F(SaveDataTest, AnEntryThatIsNotTextIsKeptAsideAndOtherBucketsKeepTheirs)
{
    const std::string prefsPath = data.File("prefs.json");
    // Each entry is paired with the key its copy goes to. The object, list, null and true end up
    // under ".damaged"; the numbers go under ".corrupt", and only for those does the test expect
    // an error from the store.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"int_key": 1})", std::string(TEST_BUCKET) + ".damaged"},
        {"[1]", std::string(TEST_BUCKET) + ".damaged"},
        {"null", std::string(TEST_BUCKET) + ".damaged"},
        {"true", std::string(TEST_BUCKET) + ".damaged"},
        {"5", std::string(TEST_BUCKET) + ".corrupt"},
        {"2.5", std::string(TEST_BUCKET) + ".corrupt"},
    };
    for (const auto& [entry, asideKey] : cases)
    {
        SCOPED_TRACE(entry);
        // vendor_id lives in BUCKET_DEVICE, so it shows whether damage to the test bucket's entry
        // spreads to a neighbour.
        store->SetString("vendor_id", "", "v1");
        store->SetInt("int_key", "", 5);
        ASSERT_TRUE(store->Save());
        nlohmann::json prefs = nlohmann::json::parse(testing_support::ReadText(prefsPath));
        prefs[TEST_BUCKET] = nlohmann::json::parse(entry);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the new world reads it.
        std::ofstream(prefsPath) << prefs.dump();
        store.reset();
        // Not Restart(), which would save first: the edited file has to be what the new world
        // finds.
        Reset();
        const size_t errorsBefore = ErrorCount();
        Start();
        EXPECT_EQ(store->GetString("vendor_id", "", ""), "v1");
        EXPECT_EQ(store->GetInt("int_key", "", -1), -1);
        // Compared with the parsed and dumped form because the copy is compact: {"int_key": 1} is
        // kept as {"int_key":1}.
        EXPECT_EQ(engine::PlayerPrefs::GetString(asideKey), nlohmann::json::parse(entry).dump());
        if (asideKey.ends_with(".corrupt"))
        {
            ASSERT_EQ(ErrorCount(), errorsBefore + 1);
            EXPECT_NE(LastError().find(TEST_BUCKET), std::string::npos) << LastError();
        }
        // Frees the name for the next case: 2.5 expects the same ".corrupt" key that 5 has just
        // used.
        engine::PlayerPrefs::DeleteKey(asideKey);
    }
}

// A set-aside copy is never replaced: another damaged text gets a name of its own, the same text
// found again at a later start is not kept twice.
TEST_F(SaveDataTest, SetAsideCopiesAreKeptApart)
{
    const std::string corrupt = std::string(TEST_BUCKET) + ".corrupt";
    // The first start fills ".corrupt", the second "-2", the third finds its text already there
    // and adds nothing, and the fourth fills "-3".
    for (const char* text : {"first damage", "second damage", "second damage", "third damage"})
    {
        store.reset();
        engine::PlayerPrefs::SetString(TEST_BUCKET, text);
        Start();
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString(corrupt), "first damage");
    EXPECT_EQ(engine::PlayerPrefs::GetString(corrupt + "-2"), "second damage");
    EXPECT_EQ(engine::PlayerPrefs::GetString(corrupt + "-3"), "third damage");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(corrupt + "-4"));
}

TEST_F(SaveDataTest, WrongKindsAndBadTextGiveTheDefault)
{
    // Keys carry no type: any setter may store any kind under them, and the getter decides whether
    // it can use what it finds.
    store->SetString("int_key", "", "twelve");
    size_t errors = ErrorCount();
    EXPECT_EQ(store->GetInt("int_key", "", 5), 5);
    EXPECT_EQ(store->GetBool("int_key", "", true), true);
    // Each of the two failed reads reports an error of its own.
    EXPECT_EQ(ErrorCount(), errors + 2);

    store->SetInt("string_key", "", 3);
    errors = ErrorCount();
    EXPECT_EQ(store->GetString("string_key", "", "dflt"), "dflt");
    EXPECT_EQ(ErrorCount(), errors + 1);

    // Floats convert from any number and from numeric text.
    EXPECT_FLOAT_EQ(store->GetFloat("string_key", "", 0.0f), 3.0f);
    store->SetString("float_key", "", "2.5");
    EXPECT_FLOAT_EQ(store->GetFloat("float_key", "", 0.0f), 2.5f);
    store->SetString("float_key", "", "2.5x");
    // The whole text has to be a number; the leading 2.5 is not used.
    EXPECT_FLOAT_EQ(store->GetFloat("float_key", "", 7.0f), 7.0f);

    // Longs: text that is not a decimal 64-bit number reads 0; a non-text value the default.
    store->SetString("long_key", "", "12ab");
    // The result is neither the leading 12 nor the default 5.
    EXPECT_EQ(store->GetLong("long_key", "", 5), 0);
    store->SetString("long_key", "", "99999999999999999999");
    // Twenty digits exceed the 64-bit maximum of 9223372036854775807; the result is 0, not the
    // nearest limit.
    EXPECT_EQ(store->GetLong("long_key", "", 5), 0);
    store->SetInt("long_key", "", 8);
    // GetLong() takes text only, so even the int 8 yields the default. A key read with it has to
    // be written with SetLong(), not SetInt().
    EXPECT_EQ(store->GetLong("long_key", "", 5), 5);
}

TEST_F(SaveDataTest, UnregisteredKeysReadDefaultsAndRefuseWrites)
{
    const size_t errors = ErrorCount();
    EXPECT_EQ(store->GetInt("unknown", "", 4), 4);
    // Reading an unknown key is silent; the write and the deletion below report one error each.
    EXPECT_EQ(ErrorCount(), errors);
    store->SetInt("unknown", "", 1);
    store->DeleteKey("unknown", "");
    EXPECT_EQ(ErrorCount(), errors + 2);
    // A refused write must not mark some other bucket as changed, or the next save would write it
    // for nothing.
    for (const auto& bucket : store->GetBuckets())
        EXPECT_FALSE(bucket->NeedsSaveToDisk()) << bucket->GetBucketKey();
}

TEST_F(SaveDataTest, LegacyBareKeyPreferenceIsTheFallback)
{
    engine::PlayerPrefs::SetInt("int_key", 77);
    engine::PlayerPrefs::SetString("string_key", "old");
    engine::PlayerPrefs::SetFloat("float_key", 1.5f);
    // The preferences were set after the store started, so the fallback is looked up at the time
    // of the read, not at load.
    EXPECT_EQ(store->GetInt("int_key", "", 0), 77);
    // The sub-key is not appended for the fallback.
    EXPECT_EQ(store->GetInt("int_key", "sub", 0), 77);
    EXPECT_EQ(store->GetString("string_key", "", ""), "old");
    EXPECT_FLOAT_EQ(store->GetFloat("float_key", "", 0.0f), 1.5f);
    store->SetInt("int_key", "", 3);
    // A value in the bucket wins over the bare preference, which was set to 77 above.
    EXPECT_EQ(store->GetInt("int_key", "", 0), 3);
}

TEST_F(SaveDataTest, KeyRegisteredTwiceIsReportedAndKeepsItsFirstBucket)
{
    store.reset();
    // Set between the two stores, because the delegate is asked for buckets only during a start.
    del.withClash = true;
    const size_t errors = ErrorCount();
    Start();
    EXPECT_EQ(ErrorCount(), errors + 1);
    EXPECT_NE(LastError().find("vendor_id"), std::string::npos);
    EXPECT_EQ(store->GetBucketForKey("vendor_id")->GetBucketKey(), "BUCKET_DEVICE");
}

TEST_F(SaveDataTest, AddBucketReplacesOnlyWhenAllowed)
{
    BucketBase* original = store->GetBucketByStorageKey(TEST_BUCKET);
    EXPECT_FALSE(store->AddBucket(std::make_unique<TestBucket>(), false));
    EXPECT_EQ(store->GetBucketByStorageKey(TEST_BUCKET), original);
    EXPECT_TRUE(store->AddBucket(std::make_unique<TestBucket>(), true));
    // Only addresses are compared; the old bucket must not be used after its replacement. The new
    // one was created while the old one was still held, so the two addresses cannot coincide.
    EXPECT_NE(store->GetBucketByStorageKey(TEST_BUCKET), original);
    EXPECT_EQ(store->GetBuckets().size(), 7u);
    EXPECT_EQ(store->GetBuckets().back()->GetBucketKey(), TEST_BUCKET);
}

TEST_F(SaveDataTest, DeleteAllClearsValuesAndEntries)
{
    store->SetInt("int_key", "", 1);
    store->Save();
    store->DeleteAll();
    // The entry goes at once, without waiting for a save.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TEST_BUCKET));
    EXPECT_EQ(store->GetInt("int_key", "", 0), 0);
    for (const auto& bucket : store->GetBuckets())
        EXPECT_TRUE(bucket->NeedsSaveToDisk());
    Restart();
    // The buckets left pending are saved empty by Restart(), so the old value does not return from
    // disk.
    EXPECT_EQ(store->GetInt("int_key", "", -1), -1);
}

TEST_F(SaveDataTest, ListAndDictionaryHoldersRoundTrip)
{
    store->SetList<int64_t>("list_key", "", {1, 9007199254740993LL, -5});
    // The dictionary is stored as two parallel lists, and the map sorts its keys: b and a go in, a
    // and b come out with 1 and 2 in step.
    store->SetDictionary<std::string, int>("dict_key", "", {{"b", 2}, {"a", 1}});
    EXPECT_EQ(store->GetString("list_key", "", ""), "{\"savedList\":[1,9007199254740993,-5]}");
    EXPECT_EQ(store->GetString("dict_key", "", ""), "{\"key\":[\"a\",\"b\"],\"value\":[1,2]}");
    Restart();
    EXPECT_EQ(store->GetList<int64_t>("list_key", ""), (std::vector<int64_t>{1, 9007199254740993LL, -5}));
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template types.
    EXPECT_EQ((store->GetDictionary<std::string, int>("dict_key", "")),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}}));

    // Unreadable holders give empty containers and an error, never an exception.
    const std::string bad[] = {"not json", "{\"savedList\": [\"x\"]}", "[1]"};
    for (const std::string& text : bad)
    {
        store->SetString("list_key", "", text);
        const size_t errors = ErrorCount();
        EXPECT_TRUE(store->GetList<int>("list_key", "").empty()) << text;
        EXPECT_EQ(ErrorCount(), errors + 1) << text;
    }
    // A value list shorter than the key list pairs what it can.
    store->SetString("dict_key", "", "{\"key\": [\"a\", \"b\"], \"value\": [1]}");
    // "b" has no partner in the value list and is left out.
    EXPECT_EQ((store->GetDictionary<std::string, int>("dict_key", "")),
              (std::map<std::string, int>{{"a", 1}}));
}

TEST_F(SaveDataTest, NonFiniteFloatDoesNotBlockTheBucketsSave)
{
    store->SetInt("int_key", "", 1);
    // Puts 1 on disk first: if the number below blocked the second save, the restart would read
    // this 1 instead of 2.
    store->SaveToDisk();
    store->SetInt("int_key", "", 2);
    // JSON has no form for NaN, so the encoder has to replace it for the rest of the bucket to be
    // written.
    store->SetValue("float_key", "", Value(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(store->SaveToDisk());
    // The other change reaches storage; the bad number comes back as null, read as the default.
    Restart();
    EXPECT_EQ(store->GetInt("int_key", "", 0), 2);
    EXPECT_EQ(store->GetFloat("float_key", "", 7.0f), 7.0f);
}

TEST_F(SaveDataTest, FailedSaveIsReportedOnTheSaveChannelAndRetried)
{
    Debugger::RegisterSystemNames({"CORE", "SAVE_DATA", "MAX_SYSTEMS"});
    Debugger::Init({});
    // Channels start with file output off, so without this the report would reach the history but
    // not the log file.
    Debugger::SetLoggingEnabled(true, Debugger::FindSystemIndex("SAVE_DATA"));
    store->SetInt("int_key", "", 1);
    ASSERT_TRUE(store->Save());
    // Kept to show that the failed save below leaves the last good file byte for byte.
    const std::string before = testing_support::ReadText(data.File("prefs.json"));

    // A folder where the temporary file must go makes every write fail, even for root.
    std::filesystem::create_directory(data.File("prefs.json.tmp"));
    store->SetInt("int_key", "", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(store->LastSaveFailed());
    const auto& reports = Debugger::GetSystemLogs(Debugger::FindSystemIndex("SAVE_DATA"));
    // One failed save makes one report; the assertion also protects the back() calls that follow.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.back().find("could not save"), std::string::npos) << reports.back();
    EXPECT_NE(testing_support::ReadText(Debugger::GetLogFilePath()).find("could not save"), std::string::npos)
        << "the report reaches the log file";
    EXPECT_EQ(testing_support::ReadText(data.File("prefs.json")), before) << "the previous file is untouched";

    // The change is still pending: once the disk is writable again the next save writes it.
    std::filesystem::remove(data.File("prefs.json.tmp"));
    // No value is set again before this call, so its success shows that the failed save did not
    // clear the pending change.
    EXPECT_TRUE(store->Save());
    Restart();
    EXPECT_EQ(store->GetInt("int_key", "", 0), 2);
}

}  // namespace
