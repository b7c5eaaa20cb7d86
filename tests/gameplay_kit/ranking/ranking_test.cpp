// Ranking: one re-sort per frame however many changes, the order's tie-breaks, the real-time
// table's fixed rows and extra row, the full table, rival names and the rival driver.
#include "gameplay_kit/ranking/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/world/world_fixture.h"
#include "engine/content/resources.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/ranking/random_ai_name_manager.h"
#include "gameplay_kit/ranking/ranked_player.h"
#include "gameplay_kit/ranking/ranking_widget.h"
#include "gameplay_kit/ranking/register_ranking.h"
#include "gameplay_kit/ranking/rival_ranking_driver.h"

namespace
{
using VXGameplay::RandomAINameManager;
using VXGameplay::RankedPlayer;
using VXGameplay::Ranking;
using VXGameplay::RankingCell;

// Base of the ranking tests. Players created through AddPlayer enter a static list that is sorted
// at the end of a frame, so a test changes points, calls Step() and only then reads the order or
// the widgets. The fixture counts the change notices, which shows how often a sort took place.
class RankingTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterRankingTypes();
        // The player list and the rival names are static and survive from test to test, so they
        // are cleared before the world exists and again after it is gone.
        ClearStatics();
        WorldTest::SetUp();
        Ranking::RankingChanged.Subscribe(
            engine::Delegate<void()>::FromCallable(&changes, [this] { ++changes; }));
    }
    void TearDown() override
    {
        // The world goes first, so that its players are gone by the time the static lists are
        // emptied.
        WorldTest::TearDown();
        ClearStatics();
    }
    static void ClearStatics()
    {
        Ranking::ResetForTests();
        Ranking::ClearAllForTests();
        RandomAINameManager::ResetForTests();
    }
    RankedPlayer* AddPlayer(const std::string& name, int points, bool local = false)
    {
        auto* player = world->CreateGameObject(name)->AddComponent<RankedPlayer>();
        player->Init(name, local);
        player->SetPoints(points);
        return player;
    }
    // Copies the names in the order the ranking holds at this moment and does not sort, so points
    // changed since the last Step() are not yet reflected.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (RankedPlayer* p : Ranking::RankedPlayers())
            names.push_back(p->Name());
        return names;
    }
    // A row made in code: name, points and position captions.
    RankingCell* MakeCell(const std::string& name)
    {
        engine::GameObject* row = world->CreateGameObject(name);
        auto* cell = row->AddComponent<RankingCell>();
        for (auto* field : {&cell->m_nameText, &cell->m_pointsText, &cell->m_positionText})
            *field = engine::Handle<engine::Text>(
                world->CreateGameObject(name + "Text")->AddComponent<engine::Text>());
        return cell;
    }
    int changes = 0;
};

TEST_F(RankingTest, ResortsOncePerFrameAfterAnyNumberOfChanges)
{
    RankedPlayer* low = AddPlayer("Low", 10);
    AddPlayer("High", 30);
    RankedPlayer* mid = AddPlayer("Mid", 20);
    EXPECT_EQ(changes, 0) << "nothing is sorted before the frame ends";
    Step();
    EXPECT_EQ(Order(), (std::vector<std::string>{"High", "Mid", "Low"}));
    EXPECT_EQ(changes, 1);
    // Two changes in one frame must give a single notice. The new totals are 40 for Mid, 35 for
    // Low and 30 for High.
    low->AddPoints(25);  // 35
    mid->SetPoints(40);
    Step();
    EXPECT_EQ(Order(), (std::vector<std::string>{"Mid", "Low", "High"}));
    EXPECT_EQ(changes, 2);
    Step(3);
    EXPECT_EQ(changes, 2) << "no change, no re-sort";
    low->Reset();
    Step();
    EXPECT_EQ(changes, 2) << "a reset asks for no re-sort";
    // A destroyed player has to leave the static list too, or the ranking would keep a pointer to
    // an object that no longer exists.
    world->Destroy(&mid->gameObject());
    Step();
    EXPECT_EQ(Ranking::RankedPlayers().size(), 2u);
}

TEST_F(RankingTest, EqualPointsPutTheLocalPlayerThenLaterNamesFirst)
{
    struct Case
    {
        const char* x;
        bool xLocal;
        const char* y;
        bool yLocal;
        // Negative when x ranks above y, positive when below, zero when nothing separates them.
        int expected;
    };
    // Equal points throughout. The local player wins whatever the names, in either argument
    // position; otherwise the name later in the alphabet ranks higher. "Zed" against "anna" shows
    // that case is ignored: by character code 'a' comes after 'Z', which would put "anna" first.
    const Case cases[] = {{"Anna", true, "Zed", false, -1},
                          {"Zed", false, "Anna", true, 1},
                          {"Anna", false, "Zed", false, 1},
                          {"Zed", false, "anna", false, -1},
                          {"Zed", false, "Zed", false, 0}};
    for (const Case& c : cases)
    {
        RankedPlayer* x = AddPlayer(c.x, 5, c.xLocal);
        RankedPlayer* y = AddPlayer(c.y, 5, c.yLocal);
        EXPECT_EQ(Ranking::Compare(x, y), c.expected) << c.x << " vs " << c.y;
        EXPECT_EQ(Ranking::Compare(x, x), 0);
        // Now 6 points against 5, so y ranks above x even in the case where x is the local player.
        // Compare reads the points directly, so no Step() is needed.
        y->AddPoints(1);
        EXPECT_EQ(Ranking::Compare(x, y), 1) << "points come first";
    }
}

TEST_F(RankingTest, RealTimeRowsAndTheExtraRowForAPlayerBelowThem)
{
    // Points from 100 down to 95 fill the first six places. The sixth rival fits in none of the
    // five rows, and the extra row skips it to show the local player.
    for (int i = 0; i < 6; ++i)
        AddPlayer("Rival" + std::to_string(i), 100 - i);
    RankedPlayer* me = AddPlayer("Me", 50, true);  // 7th
    AddPlayer("Last", 1);
    engine::GameObject* table = world->CreateGameObject("Table");
    // Inactive while the rows are assigned, so the widget has its full set when it is activated.
    table->SetActive(false);
    auto* widget = table->AddComponent<VXGameplay::RealTimeRankingWidget>();
    for (int i = 0; i < 5; ++i)
        widget->m_elements.push_back(engine::Handle<RankingCell>(MakeCell("Row" + std::to_string(i))));
    widget->m_extraElement = engine::Handle<RankingCell>(MakeCell("Extra"));
    table->SetActive(true);
    Step();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(widget->m_elements[i]->m_positionText->text(), std::to_string(i + 1));
        EXPECT_EQ(widget->m_elements[i]->m_nameText->text(), "Rival" + std::to_string(i));
    }
    EXPECT_EQ(widget->m_elements[0]->m_pointsText->text(), "100pts");
    ASSERT_TRUE(widget->m_extraElement->gameObject().activeSelf());
    EXPECT_EQ(widget->m_extraElement->m_positionText->text(), "7");
    EXPECT_EQ(widget->m_extraElement->m_nameText->text(), "Me");

    // 99 points tie with Rival1, and the tie-break for the local player decides second place.
    me->SetPoints(99);  // climbs to 2nd: the extra row goes away
    Step();
    EXPECT_EQ(widget->m_elements[1]->m_nameText->text(), "Me");
    EXPECT_FALSE(widget->m_extraElement->gameObject().activeSelf());

    // Fewer players than rows: the spare rows are hidden.
    for (RankedPlayer* p : std::vector<RankedPlayer*>(Ranking::RankedPlayers()))
        if (p->Name() != "Me" && p->Name() != "Rival0" && p->Name() != "Rival1")
            world->Destroy(&p->gameObject());
    Step();
    AddPlayer("Late", 0);  // a change, so the table refreshes
    Step();
    // Three players are left and "Late" makes four, so only the fifth row has nobody to show.
    const bool expectedActive[] = {true, true, true, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(widget->m_elements[i]->gameObject().activeSelf(), expectedActive[i]) << "row " << i;
}

TEST_F(RankingTest, EmptyRankingAndTheFullTable)
{
    engine::GameObject* table = world->CreateGameObject("Table");
    table->SetActive(false);
    auto* live = table->AddComponent<VXGameplay::RealTimeRankingWidget>();
    live->m_elements.push_back(engine::Handle<RankingCell>(MakeCell("Row")));
    table->SetActive(true);
    // Checked without a Step(): the row must be hidden on activation, as an empty ranking brings
    // no change that would refresh it.
    EXPECT_FALSE(live->m_elements[0]->gameObject().activeSelf()) << "no players: no rows";

    AddPlayer("B", 3);
    AddPlayer("A", 7, true);
    // Sorts the two players before the full table exists, so it finds A in front of B when it is
    // built.
    Step();
    engine::GameObject* layout = world->CreateGameObject("Layout");
    auto* full = world->CreateGameObject("Full")->AddComponent<VXGameplay::RankingWidget>();
    // Set on an active object, which works because the table is not built before the next frame.
    // These cells come from a prefab that has the background and icon checked below.
    full->m_cellModel = engine::Resources::Load("Prefabs/Kit/RankingCell");
    full->m_layout = engine::Handle<engine::GameObject>(layout);
    Step();
    ASSERT_EQ(layout->transform().childCount(), 2);
    auto* first = layout->transform().GetChild(0)->gameObject().GetComponent<RankingCell>();
    EXPECT_EQ(first->m_nameText->text(), "A");
    EXPECT_EQ(first->m_background->color(), first->m_playeBackgroundrColor) << "the local row is coloured";
    EXPECT_EQ(first->m_icon->color(), first->m_firstColor);
    AddPlayer("C", 1);
    Step();
    EXPECT_EQ(layout->transform().childCount(), 2) << "the full table is built once";
}

TEST_F(RankingTest, RivalNamesComeFromTwoListsWithOneSharedIndex)
{
    // A reference to the live list, so it also shows a later shuffle; the copy made before
    // shuffling is there for that reason.
    const auto& names = RandomAINameManager::NameList();
    const auto& restricted = RandomAINameManager::NameListRestricted();
    ASSERT_EQ(names.size(), 255u);
    ASSERT_EQ(restricted.size(), 271u);
    EXPECT_TRUE(
        std::all_of(restricted.begin(), restricted.end(),
                    [](const std::string& n)
                    { return std::all_of(n.begin(), n.end(), [](unsigned char c) { return c < 0x80; }); }))
        << "the restricted list is Latin script only";
    EXPECT_GT(
        std::count_if(names.begin(), names.end(),
                      [](const std::string& n)
                      { return std::any_of(n.begin(), n.end(), [](unsigned char c) { return c >= 0x80; }); }),
        80);

    const std::string first = RandomAINameManager::GetRandomName();
    EXPECT_EQ(first, names[0]);
    // 254 more reads use up the list of 255, so the next one has to start over.
    for (size_t i = 1; i < names.size(); ++i)
        RandomAINameManager::GetRandomName();
    EXPECT_EQ(RandomAINameManager::GetRandomName(), first) << "wraps after the last entry";

    // Past the end of the shorter list through the restricted reads, the next read stays inside.
    while (RandomAINameManager::CurrentIndex() < 260)
        RandomAINameManager::GetRandomNameRestricted();
    EXPECT_EQ(RandomAINameManager::GetRandomName(), names[0]);

    const std::vector<std::string> original = names;
    RandomAINameManager::ShuffleList(42);
    const std::vector<std::string> shuffled = RandomAINameManager::NameList();
    EXPECT_NE(shuffled, original);
    // The reset also has to restore the original order: the same seed applied to an already
    // shuffled list would give another result.
    RandomAINameManager::ResetForTests();
    RandomAINameManager::ShuffleList(42);
    EXPECT_EQ(RandomAINameManager::NameList(), shuffled) << "a seed replays the same order";
    // As multisets, so that the order is ignored but a lost or doubled name is noticed.
    EXPECT_EQ(std::multiset<std::string>(shuffled.begin(), shuffled.end()),
              std::multiset<std::string>(original.begin(), original.end()));
}

TEST_F(RankingTest, RivalDriverGrowsGeneratedRivalsAroundTheLocalPlayer)
{
    auto* driver = world->CreateGameObject("Rivals")->AddComponent<VXGameplay::RivalRankingDriver>();
    driver->m_rivalCount = 4;
    // Equal bounds take the chance out of the gains, and with a start at zero the points of a
    // rival simply count the intervals that have passed.
    driver->m_minGain = 1;
    driver->m_maxGain = 1;
    driver->m_rivalStartMaxPoints = 0;
    Step();
    // Four rivals and the local player, whom the driver creates itself during the first frame.
    ASSERT_EQ(Ranking::RankedPlayers().size(), 5u);
    ASSERT_NE(driver->LocalPlayer(), nullptr);
    EXPECT_TRUE(driver->LocalPlayer()->IsLocalPlayer());
    Step(125);  // two intervals
    for (RankedPlayer* p : Ranking::RankedPlayers())
        EXPECT_EQ(p->Points(), p->IsLocalPlayer() ? 0 : 2) << p->Name();
    // 5 points against 2 for each rival, so the lead does not depend on the tie-break.
    driver->AddLocalPoints(5);
    Step();
    EXPECT_EQ(Ranking::RankedPlayers().front(), driver->LocalPlayer());
}
}  // namespace
