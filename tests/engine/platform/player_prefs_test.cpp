// Preferences: typed values, persistence through Save only, the stored file form, damaged files.
#include "engine/platform/player_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/world/temp_dir.h"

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

TEST(PlayerPrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Beyond INT64_MAX an integer is unsigned in the parser and must not wrap into range; a
    // double beyond float range has no float value.
    const char* cases[] = {"{ not json",
                           "[1, 2]",
                           "{\"a\": [1]}",
                           "{\"big\": 99999999999}",
                           "{\"huge\": 18446744073709551615}",
                           "{\"f\": 1e300}"};
    // 99999999999 exceeds the int maximum 2147483647. 18446744073709551615 is 2^64 - 1, which as a
    // signed 64-bit value would be -1 and so pass a plain int range check.
    for (const char* text : cases)
    {
        TempDir dir;
        {
            // The scope closes the stream, so the text is on disk before the store reads it.
            std::ofstream out(dir.File("prefs.json"));
            out << text;
        }
        PreferenceStore prefs(dir.path());
        EXPECT_EQ(prefs.Count(), 0u) << text;
        bool keptAside = false;
        // The name is matched by its prefix because the rest of it is not fixed here. The copy
        // must hold the original text unchanged.
        for (auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
                keptAside = ReadFile(entry.path().string()) == text;
        EXPECT_TRUE(keptAside) << text;
        prefs.SetInt("fresh", 1);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(PreferenceStore(dir.path()).GetInt("fresh"), 1);
    }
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
    // The umask belongs to the whole process. At 0 it removes no bits, so the modes seen below
    // come from the store itself. The block uses EXPECT, which does not return early, so the old
    // mask is put back even after a failed save.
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
    EXPECT_EQ(filePerms, fs::perms::owner_read | fs::perms::owner_write);
}
