// The Debian package players install: CPack makes it from this build, it is unpacked into a
// scratch root (dpkg -x, as dpkg would lay it out), and the unpacked executable plays a level
// headless from its own folder. Its control fields name what it needs, and the menu entry and
// the icon it names are where a desktop looks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"

namespace
{
namespace fs = std::filesystem;

using testing_support::Quoted;
using testing_support::RunResult;
using testing_support::RunShell;

// One package for every test here: making it strips and packs the whole game (seconds).
class PackageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_work = new testing_support::TempDir;
        const RunResult pack = RunShell(std::string(GUARDLINE_CPACK) + " -G DEB --config " +
                                        Quoted(std::string(GUARDLINE_BINARY_DIR) + "/CPackConfig.cmake") +
                                        " -B " + Quoted(s_work->File("out")));
        s_packOutput = pack.out;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(s_work->File("out"), ec))
            if (entry.path().extension() == ".deb")
                s_deb = entry.path().string();
        if (pack.status == 0 && !s_deb.empty())
            s_unpacked =
                RunShell("dpkg -x " + Quoted(s_deb) + " " + Quoted(s_work->File("root"))).status == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_work;
        s_work = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_unpacked) << "no package was made and unpacked:\n" << s_packOutput;
    }

    static std::string Root(const std::string& path) { return s_work->File("root") + path; }

    static inline testing_support::TempDir* s_work = nullptr;
    static inline std::string s_deb;
    static inline std::string s_packOutput;
    static inline bool s_unpacked = false;
};

TEST_F(PackageTest, ControlFieldsNameTheGameAndWhatItNeeds)
{
    const RunResult info = RunShell("dpkg-deb --field " + Quoted(s_deb) + " Package Version Section Depends");
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Package: guardline"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Section: games"), std::string::npos) << info.out;
    // Found by dpkg-shlibdeps from the executable; the libraries it opens at first use (HTTP,
    // digests), which no link names; and the font it reads from its Debian path.
    for (const char* needed : {"libsdl2", "libbullet", "libcurl", "libssl", "fonts-dejavu-core"})
        EXPECT_NE(info.out.find(needed), std::string::npos) << needed << " is not a dependency:\n"
                                                            << info.out;
}

TEST_F(PackageTest, UnpackedGamePlaysALevel)
{
    const std::string exe = Root("/usr/bin/guardline");
    ASSERT_TRUE(fs::is_regular_file(exe));
    EXPECT_TRUE(fs::is_directory(Root("/usr/share/guardline/assets/scenes")));
    EXPECT_FALSE(fs::exists(Root("/usr/share/guardline/assets/test_levels")))
        << "test fixtures are not shipped";
    // Stripped: the package carries no debug sections.
    const RunResult sections = RunShell("objdump -h " + Quoted(exe));
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos);

    testing_support::TempDir elsewhere;
    const RunResult run = RunShell("cd " + Quoted(elsewhere.path()) + " && " + Quoted(exe) +
                                   " --headless --autoplay --levels 1 --data-dir data");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("level 1 (B03): won"), std::string::npos) << run.out;
}

TEST_F(PackageTest, MenuEntryStartsTheGameWithItsIcon)
{
    const std::string entry = Root("/usr/share/applications/guardline.desktop");
    const std::string text = testing_support::ReadText(entry);
    ASSERT_FALSE(text.empty()) << "no menu entry at " << entry;
    EXPECT_NE(text.find("\nExec=guardline\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=guardline\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCategories=Game;"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_regular_file(Root("/usr/share/icons/hicolor/scalable/apps/guardline.svg")));
    // The desktop's own checker, when the machine has it (desktop-file-utils).
    if (RunShell("command -v desktop-file-validate").status == 0)
    {
        const RunResult valid = RunShell("desktop-file-validate " + Quoted(entry));
        EXPECT_EQ(valid.status, 0) << valid.out;
        EXPECT_EQ(valid.out, "") << valid.out;
    }
}
}  // namespace
