// Preferences: typed values, persistence through Save only, the stored file form, damaged files.
#include "engine/platform/player_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/world/temp_dir.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

using engine::PreferenceStore;
using testing_support::TempDir;

namespace
{
// A file that cannot be opened gives an empty string rather than an error, so a caller must
// compare against text that is not empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(PlayerPrefsTest, ValuesSurviveARestartOnlyAfterSave)
{
    TempDir dir;
    {
        // The inner scope destroys this store before the next one opens the folder. "unsaved" is
        // set after Save, so a store that also wrote on destruction would let the key turn up in
        // the second store.
        PreferenceStore prefs(dir.path());
        prefs.SetInt("count", 3);
        prefs.SetFloat("volume", 0.25f);
        prefs.SetString("name", "Zoë \"quoted\"");
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("unsaved", 1);
    }
    PreferenceStore again(dir.path());
    EXPECT_EQ(again.GetInt("count"), 3);
    EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.25f);
    EXPECT_EQ(again.GetString("name"), "Zoë \"quoted\"");
    EXPECT_FALSE(again.HasKey("unsaved"));
}

TEST(PlayerPrefsTest, FileKeepsIntsAndFloatsApart)
{
    TempDir dir;
    PreferenceStore prefs(dir.path());
    prefs.SetInt("i", 2);
    prefs.SetFloat("f", 2.0f);
    ASSERT_TRUE(prefs.Save());
    // The file is parsed directly because the kind must survive in the text: 2.0f has to be
    // written with a fraction, since a bare 2 would parse back as an integer.
    auto doc = nlohmann::json::parse(ReadFile(dir.File("prefs.json")));
    EXPECT_TRUE(doc["i"].is_number_integer());
    EXPECT_TRUE(doc["f"].is_number_float());
    PreferenceStore again(dir.path());
    EXPECT_EQ(again.GetString("i", "x"), "x") << "wrong-kind reads give the default";
    // The default -1 differs from the stored 2.0, so a silent conversion to 2 would show.
    EXPECT_EQ(again.GetInt("f", -1), -1);
}

namespace
{
// The set-aside copies of prefs.json in `dir`, by name.
std::vector<std::string> SetAside(const TempDir& dir)
{
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(PlayerPrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const char* cases[] = {"{ not json", "[1, 2]", "\"text\""};
    for (const char* text : cases)
    {
        TempDir dir;
        std::ofstream(dir.File("prefs.json")) << text;
        ::chmod(dir.File("prefs.json").c_str(), 0600);
        PreferenceStore prefs(dir.path());
        EXPECT_EQ(prefs.Count(), 0u) << text;
        const std::vector<std::string> aside = SetAside(dir);
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_EQ(ReadFile(aside[0]), text);
        EXPECT_EQ(std::filesystem::status(aside[0]).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << "a set-aside copy stays the user's alone";
        prefs.SetInt("fresh", 1);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(PreferenceStore(dir.path()).GetInt("fresh"), 1);
    }
}

// Damaged starts in quick succession (within the second of the set-aside name) each keep their
// own copy.
TEST(PlayerPrefsTest, ASetAsideCopyIsNeverReplaced)
{
    TempDir dir;
    const std::string texts[] = {"{ first", "{ second", "{ third"};
    for (const std::string& text : texts)
    {
        std::ofstream(dir.File("prefs.json")) << text;
        PreferenceStore prefs(dir.path());
    }
    std::vector<std::string> kept;
    for (const std::string& path : SetAside(dir))
        kept.push_back(ReadFile(path));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(std::begin(texts), std::end(texts)));
}

// A prefs.json that is not a readable file is reported for what it is and set aside; the store
// starts empty and saves a new file.
TEST(PlayerPrefsTest, AFolderOrAnOversizedFileIsReportedAsSuch)
{
    std::vector<std::string> errors;
    auto previous = engine::Log::SetSink(
        [&errors](engine::LogLevel level, std::string_view text)
        {
            if (level == engine::LogLevel::Error)
                errors.emplace_back(text);
            return false;
        });
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reported;
    };
    const Case cases[] = {
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "is a folder, not a file"},
        // Sparse: only its size is real.
        {"oversized",
         [](const std::string& path)
         {
             std::ofstream{path};
             std::filesystem::resize_file(path, engine::PREFERENCES_FILE_LIMIT + 1);
         },
         "is larger than the limit of 256 MiB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.File("prefs.json"));
        errors.clear();
        PreferenceStore prefs(dir.path());
        EXPECT_EQ(prefs.Count(), 0u);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(dir.File("prefs.json") + ": " + c.reported), std::string::npos) << errors[0];
        EXPECT_EQ(SetAside(dir).size(), 1u);
        prefs.SetInt("fresh", 1);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(PreferenceStore(dir.path()).GetInt("fresh"), 1);
    }
    engine::Log::SetSink(previous);
}

// An entry the store cannot hold is kept aside on its own, as its JSON text, and every other
// entry is read: one bad value does not cost the rest of the file.
TEST(PlayerPrefsTest, AnEntryOfAnotherKindIsKeptAsideAlone)
{
    // Beyond INT64_MAX an integer is unsigned in the parser and must not wrap into range; a
    // double beyond float range has no float value.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"v\": [1]}", "[1]"},
        {"{\"v\": {\"compressed\": true}}", "{\"compressed\":true}"},
        {"{\"v\": true}", "true"},
        {"{\"v\": null}", "null"},
        {"{\"v\": 99999999999}", "99999999999"},
        {"{\"v\": 18446744073709551615}", "18446744073709551615"},
        {"{\"v\": 1e300}", "1e+300"},
    };
    for (const auto& [value, kept] : cases)
    {
        SCOPED_TRACE(value);
        TempDir dir;
        nlohmann::json doc = nlohmann::json::parse(value);
        doc["progress"] = "kept";
        doc["level"] = 7;
        std::ofstream(dir.File("prefs.json")) << doc.dump();
        PreferenceStore prefs(dir.path());
        EXPECT_TRUE(SetAside(dir).empty()) << "the file stays where it is";
        EXPECT_EQ(prefs.GetString("progress"), "kept");
        EXPECT_EQ(prefs.GetInt("level"), 7);
        EXPECT_FALSE(prefs.HasKey("v"));
        EXPECT_EQ(prefs.GetString("v.damaged"), kept);
        // Saved and read again: the copy stays, and a second start does not keep it twice.
        prefs.SetInt("level", 8);
        ASSERT_TRUE(prefs.Save());
        PreferenceStore again(dir.path());
        EXPECT_EQ(again.GetString("v.damaged"), kept);
        EXPECT_EQ(again.Count(), 3u);
    }

    // A copy kept aside earlier is not replaced by a new one of other text.
    TempDir dir;
    std::ofstream(dir.File("prefs.json")) << R"({"v": [2], "v.damaged": "[1]"})";
    PreferenceStore prefs(dir.path());
    EXPECT_EQ(prefs.GetString("v.damaged"), "[1]");
    EXPECT_EQ(prefs.GetString("v.damaged-2"), "[2]");
}

TEST(PlayerPrefsTest, UnwritableFolderFailsWithoutLosingValues)
{
    TempDir dir;
    const std::string blocker = dir.File("file-not-folder");
    // The temporary stream closes at the end of the statement and leaves an ordinary file. A
    // folder cannot be made beneath a file, whatever rights the test runs with.
    std::ofstream(blocker) << "x";
    PreferenceStore prefs(blocker + "/sub");
    prefs.SetInt("kept", 5);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("kept"), 5);
}

TEST(PlayerPrefsTest, SaveLeavesNoTemporaryFileAndDeleteKeyPersists)
{
    TempDir dir;
    PreferenceStore prefs(dir.path());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("a");
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.json.tmp")));
    PreferenceStore again(dir.path());
    EXPECT_FALSE(again.HasKey("a"));
    EXPECT_EQ(again.GetInt("b"), 2);
}

TEST(PlayerPrefsTest, TheDataFolderAndFileAreTheUsersAlone)
{
    // Even with a permissive umask, a folder the store makes is 0700 and its file 0600.
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string folder = dir.File("new/data");
    const std::string onTheWay = dir.File("new");
    const mode_t previous = ::umask(0);
    {
        PreferenceStore prefs(folder);
        prefs.SetInt("count", 1);
        EXPECT_TRUE(prefs.Save());
    }
    ::umask(previous);
    const auto folderPerms = fs::status(folder).permissions() & fs::perms::all;
    const auto filePerms = fs::status(folder + "/prefs.json").permissions() & fs::perms::all;
    EXPECT_EQ(folderPerms, fs::perms::owner_all);
    EXPECT_EQ(fs::status(onTheWay).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a folder made on the way to the data folder";
    EXPECT_EQ(filePerms, fs::perms::owner_read | fs::perms::owner_write);
}
