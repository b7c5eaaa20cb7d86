// Cosmetics: the first run, unlock / skip / seen / equip rules and their saves across a restart,
// cycling over the unlocked items, the seen-list reset, bad catalogues and stale saves, and the
// unlock pop-up, and buying the next item: the coins and the item written to disk together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "common/world/save_watch.h"
#include "common/world/stored_bucket.h"
#include "core/services/core_events.h"
#include "cosmetics_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "gameplay_kit/cosmetics/cosmetic_display.h"
#include "gameplay_kit/cosmetics/cosmetic_unlock_button.h"
#include "gameplay_kit/cosmetics/pop_up_cosmetic_unlock.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace
{
using VXGameplay::CosmeticManager;
using VXGameplay::UnlockManager;
using List = std::vector<std::string>;

// Adds a record of the unlock manager's events to the cosmetics world: each list receives the ids
// of one event in the order they were raised. The restart helpers run ClearStatics and do not
// subscribe again, so the lists are meant for checks made before a restart.
class CosmeticsTest : public kit_test::CosmeticsWorldTest
{
protected:
    void SetUp() override
    {
        CosmeticsWorldTest::SetUp();
        // Builds a delegate that appends each id to the given list. The list's address doubles as
        // the delegate's owner, which gives the three subscriptions distinct owners.
        auto record = [](List* into)
        {
            return UnlockManager::StringDelegate::FromCallable(
                into, [into](const std::string& id) { into->push_back(id); });
        };
        UnlockManager::CosmeticEquipped.Subscribe(record(&equipped));
        UnlockManager::CosmeticUnlocked.Subscribe(record(&unlocked));
        UnlockManager::CosmeticSkipped.Subscribe(record(&skipped));
    }
    List equipped, unlocked, skipped;
};

TEST_F(CosmeticsTest, FirstRunOwnsAndSavesTheDefault)
{
    // Nothing is saved yet, so the first item becomes owned, seen and equipped. The checks below
    // read both the manager's memory and the store, because the default must be written at once
    // and not only assumed.
    CosmeticManager* m = MakeManager({"a", "b", "c"});
    const UnlockManager& u = m->GetUnlockManager();
    EXPECT_EQ(u.GetUnlockedItems(), List{"a"});
    EXPECT_EQ(u.GetSeenCosmetics(), List{"a"});
    EXPECT_TRUE(u.GetSkippedItems().empty());
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "a");
    EXPECT_EQ(Stored(UnlockManager::UNLOCKED_ITEMS), List{"a"});
    EXPECT_EQ(Stored(UnlockManager::SEEN_COSMETICS), List{"a"});
    EXPECT_EQ(VXCore::Nexum::Core()->GetString(UnlockManager::CURRENT_COSMETIC, "", "hats"), "a");
    EXPECT_TRUE(equipped.empty() && unlocked.empty()) << "loading raises nothing";
}

TEST_F(CosmeticsTest, UnlockSkipAndEquipRules)
{
    // Large enough that the seen list never covers the catalogue here.
    CosmeticManager* m = MakeManager({"a", "b", "c", "d", "e", "f", "g"});
    const UnlockManager& u = m->GetUnlockManager();
    // The seen list grows as follows: it starts as a, each skip of c adds a c, the first unlock of
    // c adds another, and the unlock of b adds b. That makes five entries, below the catalogue's
    // seven. The skip of a, the second unlock of c and the attempt to equip d add nothing.
    m->SkipItemWithClientID("a");  // unlocked already: only saves
    m->SkipItemWithClientID("c");
    m->SkipItemWithClientID("c");  // listed twice
    m->UnlockItemWithClientID("c", false);
    // The second argument asks for the item to be equipped, but for an item already owned the call
    // does nothing at all, so c does not become the current item.
    m->UnlockItemWithClientID("c", true);  // second unlock: nothing
    m->EquipCosmetic("d");                 // locked: ignored
    m->UnlockItemWithClientID("b", true);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(u.GetUnlockedItems(), (List{"a", "c", "b"}));
    EXPECT_EQ(u.GetSkippedItems(), (List{"c", "c"})) << "an unlock keeps the earlier skips";
    EXPECT_EQ(u.GetSeenCosmetics(), (List{"a", "c", "c", "c", "b"}));
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");
    EXPECT_EQ(unlocked, (List{"c", "b"}));
    EXPECT_EQ(skipped, (List{"c", "c"}));
    EXPECT_EQ(equipped, List{"b"});

    // Unknown ids are logged with the id and change nothing.
    m->UnlockItemWithClientID("zz", true);
    m->SkipItemWithClientID("");
    EXPECT_TRUE(HasError("zz  is not a valid unlock id"));
    EXPECT_TRUE(HasError("  is not a valid client id to skip"));
    EXPECT_EQ(u.NumberOfCosmeticsUnlocked(), 3);
    // The lookup falls back to the default item instead of null, so a caller that must tell a
    // known id from an unknown one has to compare the id it gets back.
    EXPECT_EQ(m->GetCosmeticFromClientID("zz")->clientID, "a") << "unknown ids give the default item";
}

TEST_F(CosmeticsTest, SavedStateSurvivesARestartAndKeepsIdsTheCatalogueLost)
{
    CosmeticManager* m = MakeManager({"a", "b", "c"});
    m->UnlockItemWithClientID("b", false);
    m->UnlockItemWithClientID("c", true);
    m->SkipItemWithClientID("b");  // unlocked: no effect
    RestartWithCanvas();
    // The new catalogue no longer holds "c", which is still saved as unlocked and equipped.
    m = MakeManager({"a", "b", "d"});
    const UnlockManager& u = m->GetUnlockManager();
    EXPECT_EQ(u.GetUnlockedItems(), (List{"a", "b", "c"}));
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "c");
    EXPECT_EQ(m->GetEquippedCosmetic()->clientID, "a") << "a stale equipped id resolves to the default";
    // The equipped c is not among the items of this catalogue, hence -1. Going forwards from there
    // gives the first item, a. Going backwards from a wraps to b, because d is still locked.
    EXPECT_EQ(m->GetIndexBasedOnCurrentEquipped(true), -1);
    m->CycleForwardsThroughCosmetics();
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "a");
    m->CycleBackwardThroughCosmetics();
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");
    // Cycling has saved twice since the restart, and c is still in the stored list. An item that
    // returns to the catalogue later is therefore still owned.
    EXPECT_EQ(Stored(UnlockManager::UNLOCKED_ITEMS), (List{"a", "b", "c"}))
        << "saves keep what they cannot use";
}

TEST_F(CosmeticsTest, CyclingWrapsAtBothEndsOfTheUnlockedItems)
{
    CosmeticManager* m = MakeManager({"a", "x", "b", "c", "y"});
    m->UnlockItemWithClientID("c", false);
    m->UnlockItemWithClientID("b", false);  // unlock order differs from catalogue order
    struct Case
    {
        const char* from;
        bool forwards;
        const char* to;
    };
    // The unlocked items in catalogue order are a, b, c, with the locked x and y passed over. In
    // unlock order they would be a, c, b, and going forwards from a would then give c instead of
    // the expected b.
    const Case cases[] = {
        {"c", true, "a"}, {"a", false, "c"}, {"a", true, "b"}, {"b", true, "c"}, {"b", false, "a"}};
    for (const Case& c : cases)
    {
        // Each case equips its own starting item, so no case depends on where the previous one
        // ended.
        m->EquipCosmetic(c.from);
        if (c.forwards)
            m->CycleForwardsThroughCosmetics();
        else
            m->CycleBackwardThroughCosmetics();
        EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), c.to)
            << c.from << (c.forwards ? " forwards" : " backwards");
    }
    m->SkipItemWithClientID("x");
    m->EquipCosmetic("c");
    // Both unlocked and skipped items qualify here. After c comes y, which is neither, so the
    // search wraps round to a. From a the next entry is x, which is locked but was skipped.
    EXPECT_EQ(m->GetNextSkippableCosmeticID(), "a");
    m->EquipCosmetic("a");
    EXPECT_EQ(m->GetNextSkippableCosmeticID(), "x");
}

TEST_F(CosmeticsTest, SkippedItemsAreOfferedAgainOnceEverythingWasSeen)
{
    CosmeticManager* m = MakeManager({"a", "b", "c", "d"});
    const UnlockManager& u = m->GetUnlockManager();
    m->UnlockItemWithClientID("b", false);
    m->SkipItemWithClientID("c");
    // The default, the unlocked b and the skipped c make three of four items seen. Skipping d
    // completes the catalogue, so the seen list falls back to the unlocked a and b, and the
    // skipped list is emptied in memory and in the store.
    EXPECT_EQ(u.GetSeenCosmeticCount(), 3);
    m->SkipItemWithClientID("d");
    EXPECT_EQ(u.GetSeenCosmetics(), (List{"a", "b"}));
    EXPECT_TRUE(u.GetSkippedItems().empty());
    EXPECT_TRUE(Stored(UnlockManager::SKIPPED_ITEMS).empty());
}

TEST_F(CosmeticsTest, CatalogueSizeCountAndBadCatalogues)
{
    // The expected number is the catalogue size less one, but still one for a single item: 5 gives
    // 4, 2 gives 1 and 1 gives 1.
    const std::pair<std::vector<std::string>, int> sizes[] = {
        {{"a"}, 1}, {{"a", "b"}, 1}, {{"a", "b", "c", "d", "e"}, 4}};
    for (const auto& [ids, expected] : sizes)
    {
        // One manager at a time: a second instance would be the singleton's duplicate, destroyed
        // at the end of the frame.
        EXPECT_EQ(MakeManager(ids, "s" + std::to_string(ids.size()))->NumberOfCosmetics(), expected);
        // The singleton is released before its object is destroyed, and the Step carries the
        // destruction out, so the next manager is not taken for a duplicate. The sub key also
        // differs with each size (s1, s2, s5), which keeps the saves of one catalogue out of the
        // next.
        CosmeticManager::ResetForTests();
        world->Destroy(world->Find("Cosmetics"));
        Step();
    }

    m_errors->clear();
    CosmeticManager* m = MakeManager({"a", "b", "b"}, "dup");
    EXPECT_TRUE(HasError("'b' appears twice"));
    // The repeated id is reported, but the entry is kept.
    EXPECT_EQ(m->GetAllCosmeticsInGame(false).size(), 3u);

    CosmeticManager::ResetForTests();
    m_errors->clear();
    m = MakeManager({}, "empty");
    EXPECT_TRUE(HasError("catalogue is empty"));
    // With no default item to fall back on, the lookup gives null and the next id is an empty
    // string. Cycling must cope with having nothing to choose from.
    EXPECT_EQ(m->GetCosmeticFromClientID("a"), nullptr);
    EXPECT_EQ(m->GetNextCosmeticID(), "");
    m->CycleForwardsThroughCosmetics();
    EXPECT_EQ(m->GetEquipped(), nullptr);
}

TEST_F(CosmeticsTest, UnlockPopUpAwardsWhenItClosesAndIgnoresTheBackControl)
{
    CosmeticManager* m = MakeManager({"a", "b", "c"});
    int callbacks = 0;
    auto* popUp = VXCore::UI::PopUpBase::ShowPopup<VXGameplay::PopUpCosmeticUnlock>(
        VXGameplay::PopUpCosmeticUnlock::PREFAB_NAME);
    ASSERT_NE(popUp, nullptr) << (m_errors->empty() ? "" : m_errors->front());
    popUp->Config(
        m->GetCosmeticFromClientID("b"), [&] { ++callbacks; }, true, true);
    EXPECT_EQ(popUp->m_displayName->text(), "Item b");
    VXCore::CoreEvents::SendSystemBackPressedEvent();
    // After 60 frames the pop-up is still open and has awarded nothing. By frame 130 it has closed
    // by itself, which awards and equips b and calls the callback once. The further 30 frames let
    // it disappear.
    Step(60);  // 1 s
    EXPECT_TRUE(VXCore::UI::PopUpBase::IsTherePopupActive()) << "back does not close it";
    EXPECT_FALSE(m->HasUnlockedCosmetic("b"));
    Step(70);
    EXPECT_TRUE(m->HasUnlockedCosmetic("b"));
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");
    EXPECT_EQ(callbacks, 1);
    Step(30);
    EXPECT_FALSE(VXCore::UI::PopUpBase::IsTherePopupActive());

    // The close button awards as well; a second award of an owned item changes nothing.
    popUp = VXCore::UI::PopUpBase::ShowPopup<VXGameplay::PopUpCosmeticUnlock>(
        VXGameplay::PopUpCosmeticUnlock::PREFAB_NAME);
    popUp->Config(
        m->GetCosmeticFromClientID("c"), [&] { ++callbacks; }, false, true);
    popUp->OnCloseButtonPressed();
    // OnCloseButtonPressed has already awarded c. This direct second call must not add c to the
    // unlocked list again.
    popUp->TryAwardPrize();
    EXPECT_EQ(m->GetUnlockManager().GetUnlockedItems(), (List{"a", "b", "c"}));
    EXPECT_EQ(callbacks, 1) << "the close button does not invoke the pop-up's own callback";
}

// The pop-up draws the item itself (the shipped cap's icon of images) over its picture, and an
// item shown after it replaces it.
TEST_F(CosmeticsTest, UnlockPopUpDrawsTheItemsIcon)
{
    MakeManager({"a", "b"});
    const auto cap = engine::Resources::Load<VXGameplay::CosmeticData>("Data/Cosmetics/HatCap");
    const auto crown = engine::Resources::Load<VXGameplay::CosmeticData>("Data/Cosmetics/HatCrown");
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(crown, nullptr);
    ASSERT_NE(cap->displayIcon, nullptr);
    auto* popUp = VXCore::UI::PopUpBase::ShowPopup<VXGameplay::PopUpCosmeticUnlock>(
        VXGameplay::PopUpCosmeticUnlock::PREFAB_NAME);
    ASSERT_NE(popUp, nullptr);
    auto icons = [&]
    {
        std::vector<engine::GameObject*> out;
        // Only direct children with the icon's name count. Destroyed ones are left out because an
        // object stays in the hierarchy until the end of the frame, so an icon just replaced could
        // otherwise be counted beside its successor.
        for (engine::Transform* child : popUp->m_displayImage->transform().children())
            if (child->gameObject().name() == VXGameplay::ICON_OBJECT_NAME &&
                !child->gameObject().IsDestroyed())
                out.push_back(&child->gameObject());
        return out;
    };
    popUp->Config(cap, {}, false, false);
    ASSERT_EQ(icons().size(), 1u);
    // Lays the canvas out at once, so the screen rectangles read below are valid without a Step.
    engine::Canvas::ForceUpdateCanvases();
    const engine::Rect picture =
        static_cast<engine::RectTransform&>(popUp->m_displayImage->transform()).ScreenRect();
    int red = 0;
    for (engine::Image* part : icons()[0]->GetComponentsInChildren<engine::Image>())
    {
        const engine::Rect r = static_cast<engine::RectTransform&>(part->transform()).ScreenRect();
        // Half a pixel of tolerance on each side absorbs rounding in the layout.
        EXPECT_TRUE(r.xMin() >= picture.xMin() - 0.5f && r.xMax() <= picture.xMax() + 0.5f &&
                    r.yMin() >= picture.yMin() - 0.5f && r.yMax() <= picture.yMax() + 0.5f)
            << part->gameObject().name() << " outside the picture";
        // Adds one for each image whose colour is strongly red with little green. The comparison
        // yields a bool, which counts as 0 or 1.
        red += part->color().r > 0.6f && part->color().g < 0.2f;
    }
    EXPECT_GE(red, 2) << "the cap is red";
    popUp->Config(crown, {}, false, false);
    Step();
    ASSERT_EQ(icons().size(), 1u) << "the crown replaces the cap";
    EXPECT_EQ(icons()[0]->GetComponentsInChildren<engine::Image>().size(), 9u);
}

TEST_F(CosmeticsTest, DisplayShowsTheEquippedItemsModel)
{
    CosmeticManager* m = MakeManager({"a", "b"});
    auto model = engine::Resources::Load("Prefabs/Cosmetics/HatTop");
    ASSERT_NE(model, nullptr);
    // Index 1 is item b. The default a keeps no model, so the test covers both an item with a
    // model and one without.
    m->m_cosmetics[1]->gameObject = model;
    engine::GameObject* head = world->CreateGameObject("Head");
    auto* display = head->AddComponent<VXGameplay::CosmeticDisplay>();
    Step();
    EXPECT_EQ(display->ShownClientID(), "a");
    EXPECT_EQ(display->ShownModel(), nullptr) << "the default item has no model";
    m->UnlockItemWithClientID("b", true);
    Step();
    ASSERT_NE(display->ShownModel(), nullptr);
    EXPECT_EQ(display->ShownModel()->transform().parent(), &head->transform());
    // Going forwards from b wraps round to a, which has no model. The steps let the old model's
    // destruction finish, so the head has no children left.
    m->CycleForwardsThroughCosmetics();
    Step(2);
    EXPECT_EQ(display->ShownModel(), nullptr);
    EXPECT_EQ(head->transform().childCount(), 0);
}
}  // namespace

namespace
{
// Adds the bank to the state that is cleared between worlds. ClearStatics is virtual, so the
// restart helpers drop the bank too, and the balance read after a restart comes from the saved
// data and not from memory.
class CosmeticShopTest : public CosmeticsTest
{
protected:
    void ClearStatics() override
    {
        CosmeticsTest::ClearStatics();
        VXGameplay::SimpleBank::ResetForTests();
        VXGameplay::SimpleBank::MoneyValueChanged.Clear();
    }
    // A world over the same data folder without the quit that saves: what a crash leaves.
    void RestartWithoutQuit()
    {
        ClearStatics();
        Reset();
        BootWithCanvas();
    }
};

TEST_F(CosmeticShopTest, BuyingTheNextItemIsOnDiskAtOnce)
{
    CosmeticManager* m = MakeManager({"a", "b", "c"});
    auto* shop = world->CreateGameObject("Shop")->AddComponent<VXGameplay::CosmeticUnlockButton>();
    shop->m_price = 50;
    VXGameplay::SimpleBank* bank = VXGameplay::SimpleBank::Instance();
    bank->AddMoney(40);
    // The price is 50: 40 coins are refused, and 30 more make 70, which leaves 20 after the
    // purchase. The refusal must take no coins, or the later balance would not come to 20.
    EXPECT_FALSE(shop->TryUnlockNext()) << "40 coins do not buy a 50-coin item";
    EXPECT_FALSE(VXCore::UI::PopUpBase::IsTherePopupActive());
    bank->AddMoney(30);
    ASSERT_TRUE(shop->TryUnlockNext());
    EXPECT_EQ(bank->Money(), 20);
    // The pop-up of the first purchase is still open. This refusal costs nothing, as the balance
    // of 20 after the restart confirms.
    EXPECT_FALSE(shop->TryUnlockNext()) << "one offer at a time";
    auto* popUp = world->FindObjectOfType<VXGameplay::PopUpCosmeticUnlock>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->m_unlockData->clientID, "b");
    popUp->OnCloseButtonPressed();
    Step(30);
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");

    RestartWithoutQuit();
    // Pointers taken before the restart belong to the old world, so the manager and the shop are
    // made again.
    m = MakeManager({"a", "b", "c"});
    EXPECT_TRUE(m->HasUnlockedCosmetic("b")) << "the unlock was written without waiting for a quit";
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");
    EXPECT_EQ(VXGameplay::SimpleBank::Instance()->Money(), 20);
    m->DebugUnlockAllCosmetics();
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "c") << "the last entry ends up equipped";
    auto* shop2 = world->CreateGameObject("Shop")->AddComponent<VXGameplay::CosmeticUnlockButton>();
    // Every item is owned now, so there is nothing left to offer, and the purchase is refused for
    // that reason.
    EXPECT_EQ(shop2->NextLocked(), nullptr);
    EXPECT_FALSE(shop2->TryUnlockNext());
}

// A kill while the pop-up shows the item bought: the item was stored with the coins that paid
// for it, and is shown equipped only when the pop-up closes.
TEST_F(CosmeticShopTest, TheItemBoughtIsStoredWithItsCoinsBeforeThePopUpCloses)
{
    CosmeticManager* m = MakeManager({"a", "b", "c"});
    auto* shop = world->CreateGameObject("Shop")->AddComponent<VXGameplay::CosmeticUnlockButton>();
    shop->m_price = 50;
    VXGameplay::SimpleBank::Instance()->AddMoney(70);
    ASSERT_TRUE(shop->TryUnlockNext());
    Step(5);
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "a") << "equipped only when the pop-up closes";
    // Until the pop-up closes, the purchase exists only in the store: the manager does not yet
    // report b as unlocked and no event has been raised. NextLocked must pass over it all the
    // same, or the same item could be sold twice.
    EXPECT_FALSE(m->HasUnlockedCosmetic("b"));
    EXPECT_TRUE(unlocked.empty() && equipped.empty());
    EXPECT_EQ(shop->NextLocked()->clientID, "c") << "the item bought is not offered again";
    // Another save meanwhile keeps the item stored.
    m->SkipItemWithClientID("c");

    RestartWithoutQuit();
    m = MakeManager({"a", "b", "c"});
    EXPECT_EQ(VXGameplay::SimpleBank::Instance()->Money(), 20);
    // The skip of c wrote the lists again while b was not yet unlocked in memory. That save must
    // carry the purchase along, or b would be missing here with its 50 coins already gone.
    EXPECT_EQ(m->GetUnlockManager().GetUnlockedItems(), (List{"a", "b"}));
    EXPECT_EQ(m->GetClientIDOfCurrentCosmetic(), "b");
    EXPECT_EQ(m->GetUnlockManager().GetSeenCosmetics(), (List{"a", "c", "b"}));
    EXPECT_EQ(m->GetUnlockManager().GetSkippedItems(), List{"c"});
}

// A process killed just after any save of a run of purchases leaves a file in which every coin
// spent has bought its item.
TEST_F(CosmeticShopTest, AKilledProcessNeverKeepsCoinsPaidWithoutTheItemBought)
{
    // Each item costs one coin, so coins and items can be added up directly. The 40 items and
    // 1,000 coins are far more than the at most eight saves of a trial can use up.
    constexpr int64_t START = 1'000;
    List ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back("item" + std::to_string(i));
    MakeManager(ids);
    auto* shop = world->CreateGameObject("Shop")->AddComponent<VXGameplay::CosmeticUnlockButton>();
    shop->m_price = 1;
    VXGameplay::SimpleBank::Instance()->OverrideMoney(START);
    // Writes the starting balance and the default item first, so that even the earliest kill
    // leaves a complete file to read.
    ASSERT_TRUE(VXCore::Nexum::Core()->SaveBucketData());
    ASSERT_EQ(testing_support::ThreadCount(), 1);

    // The fixed seed gives the same series of kill points on every run. Each trial waits for
    // between 1 and 8 saves.
    std::mt19937 random(26);
    int torn = 0;
    constexpr int TRIALS = 20;
    for (int trial = 0; trial < TRIALS; ++trial)
    {
        // Killed as soon as a save has landed, so the next save has no time to follow.
        const bool saved = testing_support::KillAfterSaves(
            data.path(), 1 + static_cast<int>(random() % 8),
            [&]
            {
                // One round buys an item, closes its pop-up and steps until it has gone. Without
                // the wait the next purchase would be refused, since only one offer may be open at
                // a time.
                shop->TryUnlockNext();
                if (auto* popUp = world->FindObjectOfType<VXGameplay::PopUpCosmeticUnlock>())
                    popUp->OnCloseButtonPressed();
                while (VXCore::UI::PopUpBase::IsTherePopupActive())
                    Step();
            });
        ASSERT_TRUE(saved) << "the purchases stopped saving";

        // The file is read directly and not through a new manager, so nothing done while loading
        // can hide a mismatch between coins and items.
        const nlohmann::json bucket =
            testing_support::StoredBucket(data.File("prefs.json"), "BUCKET_GAMEPLAYSUBMODULE");
        ASSERT_TRUE(bucket.is_object());
        const int64_t money = std::stoll(bucket.value("simple_bank_money", std::string("0")));
        // The list is stored as JSON text inside a string, under a key that ends in the sub key
        // hats. If the entries were missing, the defaults would give 0 coins and 0 items, and 0 +
        // (0 - 1) would count as torn.
        const auto list = nlohmann::json::parse(bucket.value("unlocked_itemshats", std::string("{}")));
        const auto owned = static_cast<int64_t>(list.value("savedList", List{}).size());
        // The default item was free, so it is taken off. After three purchases 997 + (4 - 1) is
        // 1,000, while a coin spent without its item would give 996 + (4 - 1) = 999. The sum holds
        // however many purchases were made before the kill.
        if (money + (owned - 1) != START)
            ++torn;
    }
    EXPECT_EQ(torn, 0) << torn << " of " << TRIALS << " kills left coins paid for an item not saved";
}
}  // namespace
