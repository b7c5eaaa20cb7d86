/*
 * Serves names in sequence rather than drawing one per call: the random part comes from
 * ShuffleList, which reorders both lists in place. GetRandomName and GetRandomNameRestricted hand
 * their list to Next, which reads at the shared index and moves it on, so a call to either one
 * also advances the other. From index 0, one call to each returns entry 0 of the first list and
 * then entry 1 of the second. Callers that want a varied order must shuffle before asking for
 * names.
 */
#include "gameplay_kit/ranking/random_ai_name_manager.h"

#include <utility>

#include "engine/math/random.h"

namespace VXGameplay
{
namespace
{
// The vector is built on the first call, so the static member definitions further down can use it
// while they are being initialised. It stays const as the order ResetForTests goes back to;
// shuffles work on the members. Nova, Leo, Ace, Maya, Shadow and Emma are listed twice, so a name
// does not identify one rival even within a single pass.
const std::vector<std::string>& BuiltInNames()
{
    static const std::vector<std::string> names = {
        "Blaze",    "Comet",    "Drift",  "Ember",   "Falcon",  "Ghost",  "Havoc",  "Jolt",    "Karma",
        "Lynx",     "Maverick", "Nova",   "Onyx",    "Pixel",   "Quake",  "Raven",  "Shadow",  "Titan",
        "Viper",    "Vortex",   "Wolf",   "Zephyr",  "Ace",     "Bandit", "Cobalt", "Dash",    "Echo",
        "Flint",    "Glitch",   "Hawk",   "Iron",    "Jinx",    "Kite",   "Lotus",  "Mango",   "Nimbus",
        "Orbit",    "Pebble",   "Quill",  "Rocket",  "Saber",   "Tango",  "Umbra",  "Vapor",   "Wisp",
        "Yeti",     "Zigzag",   "Acorn",  "Biscuit", "Cactus",  "Dynamo", "Frost",  "Gizmo",   "Hopper",
        "Inkwell",  "Jester",   "Koala",  "Lantern", "Muffin",  "Nugget", "Otter",  "Pretzel", "Rascal",
        "Sprocket", "Turbo",    "Waffle", "Badger",  "Cinder",  "Dagger", "Fable",  "Gravel",  "Hazel",
        "Ivory",    "Juniper",  "Kernel", "Lumen",   "Marble",  "Nectar", "Oracle", "Prism",   "Riddle",
        "Spark",    "Thistle",  "Warden", "Breeze",  "Cricket", "Domino", "Fennel", "Garnet",  "Hickory",
        "Indigo",   "Jasper",   "Aaron",  "Abby",    "Adam",    "Alice",  "Amir",   "Anna",    "Ben",
        "Bella",    "Carlos",   "Chloe",  "Daniel",  "Diana",   "Elias",  "Emma",   "Felix",   "Fiona",
        "Gabriel",  "Grace",    "Hugo",   "Ines",    "Isaac",   "Ivy",    "Jack",   "Julia",   "Kevin",
        "Kira",     "Leo",      "Lena",   "Liam",    "Lucia",   "Marco",  "Maya",   "Nathan",  "Nina",
        "Oliver",   "Olga",     "Pablo",  "Paula",   "Quinn",   "Rosa",   "Ryan",   "Sara",    "Simon",
        "Sofia",    "Tom",      "Tessa",  "Victor",  "Vera",    "Walter", "Wendy",  "Xavier",  "Yara",
        "Yusuf",    "Zoe",      "Andre",  "Bianca",  "Caleb",   "Dora",   "Erik",   "Frida",   "Greta",
        "Hector",   "Ingrid",   "Jonas",  "Karin",   "Lars",    "Mila",   "Nils",   "Omar",    "Petra",
        "Rafael",   "Selma",    "Theo",   "Ursula",  "Viktor",  "Nova",   "Leo",    "Ace",     "Maya",
        "Shadow",   "Emma",     "伟",     "芳",      "娜",      "敏",     "静",     "丽",      "强",
        "磊",       "军",       "洋",     "勇",      "艳",      "杰",     "娟",     "涛",      "明",
        "超",       "秀英",     "霞",     "平",      "刚",      "桂英",   "华",     "建华",    "玉兰",
        "浩然",     "子轩",     "雨涵",   "梓涵",    "欣怡",    "一诺",   "宇航",   "思远",    "佳怡",
        "晨曦",     "俊杰",     "雅婷",   "志强",    "美玲",    "文博",   "さくら", "ひなた",  "ゆい",
        "あおい",   "りん",     "はると", "そうた",  "ゆうと",  "れん",   "みお",   "あかり",  "ひかり",
        "たくみ",   "かいと",   "なな",   "しおり",  "だいき",  "けんた", "まこと", "ゆき",    "ハルカ",
        "ソラ",     "민준",     "서연",   "도윤",    "지우",    "하준",   "서윤",   "시우",    "하은",
        "주원",     "지민",     "예준",   "수아",    "건우",    "지아",   "현우",   "채원",    "유진",
        "태윤",     "다은",     "승민",
    };
    return names;
}

// Up to the second Emma (the first 173 entries) this list matches the other one entry for entry,
// so before a shuffle both give the same name at the same index. Only the tail differs.
const std::vector<std::string>& BuiltInNamesRestricted()
{
    static const std::vector<std::string> names = {
        "Blaze",      "Comet",       "Drift",     "Ember",     "Falcon",    "Ghost",      "Havoc",
        "Jolt",       "Karma",       "Lynx",      "Maverick",  "Nova",      "Onyx",       "Pixel",
        "Quake",      "Raven",       "Shadow",    "Titan",     "Viper",     "Vortex",     "Wolf",
        "Zephyr",     "Ace",         "Bandit",    "Cobalt",    "Dash",      "Echo",       "Flint",
        "Glitch",     "Hawk",        "Iron",      "Jinx",      "Kite",      "Lotus",      "Mango",
        "Nimbus",     "Orbit",       "Pebble",    "Quill",     "Rocket",    "Saber",      "Tango",
        "Umbra",      "Vapor",       "Wisp",      "Yeti",      "Zigzag",    "Acorn",      "Biscuit",
        "Cactus",     "Dynamo",      "Frost",     "Gizmo",     "Hopper",    "Inkwell",    "Jester",
        "Koala",      "Lantern",     "Muffin",    "Nugget",    "Otter",     "Pretzel",    "Rascal",
        "Sprocket",   "Turbo",       "Waffle",    "Badger",    "Cinder",    "Dagger",     "Fable",
        "Gravel",     "Hazel",       "Ivory",     "Juniper",   "Kernel",    "Lumen",      "Marble",
        "Nectar",     "Oracle",      "Prism",     "Riddle",    "Spark",     "Thistle",    "Warden",
        "Breeze",     "Cricket",     "Domino",    "Fennel",    "Garnet",    "Hickory",    "Indigo",
        "Jasper",     "Aaron",       "Abby",      "Adam",      "Alice",     "Amir",       "Anna",
        "Ben",        "Bella",       "Carlos",    "Chloe",     "Daniel",    "Diana",      "Elias",
        "Emma",       "Felix",       "Fiona",     "Gabriel",   "Grace",     "Hugo",       "Ines",
        "Isaac",      "Ivy",         "Jack",      "Julia",     "Kevin",     "Kira",       "Leo",
        "Lena",       "Liam",        "Lucia",     "Marco",     "Maya",      "Nathan",     "Nina",
        "Oliver",     "Olga",        "Pablo",     "Paula",     "Quinn",     "Rosa",       "Ryan",
        "Sara",       "Simon",       "Sofia",     "Tom",       "Tessa",     "Victor",     "Vera",
        "Walter",     "Wendy",       "Xavier",    "Yara",      "Yusuf",     "Zoe",        "Andre",
        "Bianca",     "Caleb",       "Dora",      "Erik",      "Frida",     "Greta",      "Hector",
        "Ingrid",     "Jonas",       "Karin",     "Lars",      "Mila",      "Nils",       "Omar",
        "Petra",      "Rafael",      "Selma",     "Theo",      "Ursula",    "Viktor",     "Nova",
        "Leo",        "Ace",         "Maya",      "Shadow",    "Emma",      "Blaze333",   "Comet972",
        "Drift156",   "Ember406",    "Falcon668", "Ghost51",   "Havoc76",   "Jolt842",    "Karma550",
        "Lynx98",     "Maverick376", "Nova598",   "Onyx61",    "Pixel933",  "Quake521",   "Raven221",
        "Shadow40",   "Titan90",     "Viper446",  "Vortex430", "Wolf73",    "Zephyr248",  "Ace94",
        "Bandit566",  "Cobalt436",   "Dash62",    "Echo848",   "Flint581",  "Glitch128",  "Hawk972",
        "Iron230",    "Jinx647",     "Kite644",   "Lotus598",  "Mango972",  "Nimbus65",   "Orbit592",
        "Pebble601",  "Quill408",    "Rocket52",  "Aaron.H",   "Abby.B",    "Adam.W",     "Alice.E",
        "Amir.K",     "Anna.P",      "Ben.E",     "Bella.W",   "Carlos.D",  "Chloe.K",    "Daniel.W",
        "Diana.F",    "Elias.D",     "Emma.G",    "Felix.M",   "Fiona.D",   "Gabriel.W",  "Grace.C",
        "Hugo.B",     "Ines.G",      "Isaac.S",   "Ivy.W",     "Jack.P",    "Julia.L",    "Kevin.R",
        "Kira.R",     "Leo.M",       "Lena.K",    "Liam.H",    "Lucia.F",   "saber_zz",   "tango_yo",
        "umbra_pro",  "vapor_x",     "wisp_io",   "yeti_gg",   "zigzag_io", "acorn_hq",   "biscuit_gg",
        "cactus_zz",  "dynamo_hq",   "frost_gg",  "gizmo_io",  "hopper_x",  "inkwell_x",  "jester_io",
        "koala_hq",   "lantern_pro", "muffin_yo", "nugget_gg", "otter_pro", "pretzel_hq", "rascal_hq",
        "sprocket_x", "turbo_zz",    "waffle_x",  "badger_yo", "cinder_io",
    };
    return names;
}

// Fisher-Yates over the process-wide generator, so a seed replays the same order.
void Shuffle(std::vector<std::string>& list)
{
    // For 4 names i runs 3, 2, 1, which makes three draws. The int cast matters for an empty list:
    // i starts at -1 and the loop is skipped, where an unsigned size minus 1 would wrap to a huge
    // index.
    for (int i = static_cast<int>(list.size()) - 1; i > 0; --i)
    {
        // j has to lie in 0 to i, with i included so that a name may stay in place. The bound i +
        // 1 must be exclusive: reaching it on the first step would index past the end.
        const int j = engine::Random::Range(0, i + 1);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}
}  // namespace

engine::WorldLocal<std::vector<std::string>> RandomAINameManager::m_nameList{BuiltInNames()};
engine::WorldLocal<std::vector<std::string>> RandomAINameManager::m_nameListRestricted{
    BuiltInNamesRestricted()};
engine::WorldLocal<int> RandomAINameManager::m_currentIndex;

// Does not touch the random generator, so a test that needs a repeatable shuffle must also pass a
// positive seed to ShuffleList.
void RandomAINameManager::ResetForTests()
{
    m_nameList = BuiltInNames();
    m_nameListRestricted = BuiltInNamesRestricted();
    m_currentIndex = 0;
}

void RandomAINameManager::ShuffleList(int newSeed)
{
    // With a seed of 0 or below the generator carries on from its present state, so the order
    // depends on earlier draws.
    if (newSeed > 0)
        engine::Random::InitState(newSeed);
    // The second shuffle continues the draws of the first, so swapping these lines or adding a
    // name to the first list changes the restricted order a seed gives. Both start from the
    // present order and leave the index alone; replaying a seed therefore needs ResetForTests
    // first.
    Shuffle(*m_nameList);
    Shuffle(*m_nameListRestricted);
}

std::string RandomAINameManager::Next(const std::vector<std::string>& list)
{
    // An empty list yields an empty string and leaves the index unmoved.
    if (list.empty())
        return {};
    // The index is shared by two lists of different lengths: wrap it to this one before reading.
    int& index = *m_currentIndex;
    // For example, an index of 260 left by restricted reads is too high for the 255 names of the
    // other list, so that read returns entry 0 and leaves 1.
    if (index < 0 || index >= static_cast<int>(list.size()))
        index = 0;
    std::string name = list[static_cast<size_t>(index)];
    ++index;
    // Wrapping after the read keeps the stored index valid for this list. After entry 254 of 255
    // it becomes 0; left at 255, a following restricted read would carry on at entry 255 instead.
    if (index >= static_cast<int>(list.size()))
        index = 0;
    return name;
}

std::string RandomAINameManager::GetRandomName()
{
    return Next(m_nameList);
}

std::string RandomAINameManager::GetRandomNameRestricted()
{
    return Next(m_nameListRestricted);
}
}  // namespace VXGameplay
