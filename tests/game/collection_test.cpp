// The collection screens through the game's own scenes and touches: the team
// and storage menu, candies, evolution and the register.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/bot/autoplay_bot.h"
#include "engine/core/screen.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/monsters/monster_level_ui.h"
#include "game/flow/menus.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/button_monster_dex.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/monster.h"
#include "game/monsters/preview_monster.h"
#include "game/monsters/view_monster_ui.h"
#include "game/ui/button_capsule_monster.h"
#include "game/ui/candy_pex_ui.h"
#include "game/monsters/collection_stats.h"
#include "game/ui/menu_inventory.h"
#include "game/world/character.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_manager.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// The touch id kept through a whole drag, distinct from the ids 11 and 12 of the two quick taps.
constexpr int kFinger = 3;

class CollectionTest : public cf::testing::GameFixture {
 protected:
  // Boots on a staged roster (and history, and candies), past the home menu.
  void Start(const std::vector<DataMonster>& roster, const std::string& history = "", int candies = 0) {
    // The store is filled before Boot so that the player finds this roster when it loads; the
    // history and candies below are staged early for the same reason.
    store->SetString("MONSTERS1", DumpJson(Json(roster)));
    if (!history.empty()) store->SetString("HISTORIQUEMONSTERS1", history);
    store->SetInt("FIRSTLAUNCH1", 0);
    if (candies) store->SetInt("ITEMCANDYPEX1", candies);
    Boot();
    StepSeconds(3);
    NVBehaviour::GAME->SetState(Game::States::Playing);
    Step(2);
  }
  MenuGame* menuGame() { return NVBehaviour::GAME->menuGame.get(); }
  MenuInventory* inventory() { return menuGame()->menuInventory.get(); }
  Player* player() { return NVBehaviour::PLAYER.get(); }
  std::vector<int> RosterIds() {
    std::vector<int> ids;
    for (const DataMonster& d : player()->dataMonster()) ids.push_back(d.monsterID);
    return ids;
  }
  std::vector<int> FollowerIds() {
    std::vector<int> ids;
    // An empty follower reference reads as -1, so a missing monster fails a comparison of ids
    // instead of crashing the test.
    for (const Ref<Monster>& m : player()->character->allyMonster()) ids.push_back(m ? m->id() : -1);
    return ids;
  }
  std::vector<ButtonCapsuleMonster*> Slots() { return inventory()->Slots(); }
  void Tap(const GameObject* go) {
    ASSERT_TRUE(ui::TapObject(world(), go)) << go->name;
    Step(3);
  }
  void OpenInventory() {
    Tap(menuGame()->bInventory->gameObject());
    StepSeconds(1);
  }
  void Back() {
    Tap(inventory()->bBack->gameObject());
    StepSeconds(1);
  }
  // A finger pressed on one point, moved over a few frames and lifted on another.
  void Drag(Vector2 from, Vector2 to) {
    session->InjectTouch(kFinger, TouchPhase::Began, from);
    Step();
    // The way is cut into eight equal moves with a frame after each, so the interface sees a
    // finger travelling and not a jump. A drag of 400 pixels advances 50 per frame.
    for (int i = 1; i <= 8; ++i) {
      session->InjectTouch(kFinger, TouchPhase::Moved, from + (to - from) * (i / 8.0f));
      Step();
    }
    session->InjectTouch(kFinger, TouchPhase::Ended, to);
    Step();
  }
  void DragOnto(const GameObject* from, const GameObject* to) { Drag(ui::ScreenCenter(from), ui::ScreenCenter(to)); }
};

TEST_F(CollectionTest, DraggingAStorageSlotOntoTheTeamSwapsThemAndClosingWalksTheNewTeam) {
  Start({{0, 5}, {2, 6}, {4, 7}, {6, 8}, {12, 9}});
  // The first three records walk as the team and the rest are storage, so here indices 3 and 4
  // fill the backpack group.
  ASSERT_EQ(FollowerIds(), (std::vector<int>{0, 2, 4}));
  OpenInventory();
  EXPECT_EQ(player()->currentGameMode(), GameMode::Menu);
  ASSERT_EQ(inventory()->_groupTeam->transform()->childCount(), 3);
  ASSERT_EQ(inventory()->_groupBackpack->transform()->childCount(), 2);
  EXPECT_NEAR(inventory()->transform()->position().y, Screen::height() / 2, 1.0f) << "slid up into view";
  const std::string before = store->GetString("MONSTERS1");

  std::vector<ButtonCapsuleMonster*> slots = Slots();
  // Records 3 and 1 change places: 0, 2, 4, 6, 12 becomes 0, 6, 4, 2, 12. The slot objects stay
  // where they are and only take the other record's id.
  DragOnto(slots[3]->gameObject(), slots[1]->gameObject());
  EXPECT_EQ(RosterIds(), (std::vector<int>{0, 6, 4, 2, 12}));
  EXPECT_EQ(slots[1]->id, 6);
  EXPECT_EQ(slots[3]->id, 2);
  EXPECT_EQ(slots[1]->indexArray, 1) << "slots keep their places";
  EXPECT_EQ(player()->dataMonster()[1].monsterLvl, 8) << "the record moved whole";
  EXPECT_EQ(store->GetString("MONSTERS1"), before) << "an exchange alone saves nothing";
  StepSeconds(0.5f);
  EXPECT_EQ(RosterIds(), (std::vector<int>{0, 6, 4, 2, 12})) << "the end of the drag's lone registration expires";
  // A pause now saves each monster with its own level, not the level of the
  // follower that walked at its index before the swap.
  session->Pause(true);
  // The follower at index 1 is still species 2 at level 6. Copying its level back by index alone
  // would turn the record of species 6 from level 8 into level 6.
  session->Pause(false);
  EXPECT_EQ(player()->dataMonster()[1], DataMonster(6, 8));
  EXPECT_EQ(player()->dataMonster()[3], DataMonster(2, 6));

  Back();
  EXPECT_EQ(player()->currentGameMode(), GameMode::Free);
  // The followers are brought in line with the records only when the menu closes; until then the
  // old team is still the one walking.
  EXPECT_EQ(FollowerIds(), (std::vector<int>{0, 6, 4}));
  EXPECT_FALSE(inventory()->gameObject()->activeSelf());
  EXPECT_EQ(inventory()->slotCount(), 0) << "the slots are gone with the menu";
  // The drag itself wrote nothing to the store, so the new order coming back after a restart shows
  // that it was saved at some later point, by the pause or the closing.
  Restart();
  Step(2);
  EXPECT_EQ(RosterIds(), (std::vector<int>{0, 6, 4, 2, 12}));
  EXPECT_EQ(FollowerIds(), (std::vector<int>{0, 6, 4}));
}

TEST_F(CollectionTest, GesturesThatMustNotSwapAndTwoQuickTapsThatDo) {
  Start({{0, 5}, {2, 6}, {4, 7}, {6, 8}});
  OpenInventory();
  std::vector<ButtonCapsuleMonster*> s = Slots();
  const std::vector<int> start = RosterIds();
  // Released over the empty title area, then dropped back on itself.
  Drag(ui::ScreenCenter(s[0]->gameObject()), {Screen::width() * 0.5f, Screen::height() * 0.955f});
  StepSeconds(0.5f);
  EXPECT_EQ(RosterIds(), start) << "released over no slot";
  DragOnto(s[2]->gameObject(), s[2]->gameObject());
  StepSeconds(0.5f);
  EXPECT_EQ(RosterIds(), start) << "dropped on itself";
  // A lone tap expires; a second tap 0.5 s later starts afresh.
  Tap(s[0]->gameObject());
  StepSeconds(0.5f);
  Tap(s[3]->gameObject());
  StepSeconds(0.5f);
  EXPECT_EQ(RosterIds(), start) << "taps 0.5 s apart";
  // Two taps well within 0.2 s of game time swap.
  ui::ClickScreenPoint(world(), ui::ScreenCenter(s[0]->gameObject()), 11);
  ui::ClickScreenPoint(world(), ui::ScreenCenter(s[3]->gameObject()), 12);
  // Both taps were queued without a frame between them, so they fall within the 0.2 s limit and
  // exchange records 0 and 3.
  Step(4);
  EXPECT_EQ(RosterIds(), (std::vector<int>{6, 2, 4, 0}));
}

TEST_F(CollectionTest, ASlotHeldAtTheStorageEdgeScrollsItToAFarRecord) {
  std::vector<DataMonster> roster;
  // Species repeat after 16 records but each level is used once, so any record can still be told
  // apart after it has moved. Record 24, for example, is species 8 at level 25.
  for (int i = 0; i < 40; ++i) roster.push_back({i % 16, 1 + i});
  Start(roster);
  OpenInventory();
  RectTransform* view = inventory()->_scrollBackpack->viewport.get();
  const Rect r = view->screenRect();
  const Vector2 from = ui::ScreenCenter(Slots()[0]->gameObject());
  // A point 5% of the view's height above its bottom: still inside the storage, but close enough
  // to the edge to make it scroll.
  const Vector2 edge{r.x + r.width * 0.5f, r.y + r.height * 0.05f};
  session->InjectTouch(kFinger, TouchPhase::Began, from);
  Step();
  for (int i = 1; i <= 8; ++i) {
    session->InjectTouch(kFinger, TouchPhase::Moved, from + (edge - from) * (i / 8.0f));
    Step();
  }
  // The finger is reported again in each of 90 frames, about 1.5 s, because the scrolling needs it
  // held there over time.
  for (int i = 0; i < 90; ++i) {
    session->InjectTouch(kFinger, TouchPhase::Stationary, edge);
    Step();
  }
  // The normalized position is 0 at the bottom, so a value below 0.6 means the list has moved well
  // down.
  EXPECT_LT(inventory()->_scrollBackpack->verticalNormalizedPosition(), 0.6f) << "held at the bottom edge, it scrolled";
  session->InjectTouch(kFinger, TouchPhase::Ended, edge);
  Step(2);
  StepSeconds(0.5f);
  const int took = RosterIds()[0];
  int from0 = -1;
  // Looks for the place where the first team record ended up. The drop is an exchange, so the
  // record now at index 0 must be the one that used to be there.
  for (std::size_t i = 0; i < roster.size(); ++i)
    if (player()->dataMonster()[i] == roster[0]) from0 = static_cast<int>(i);
  EXPECT_GE(from0, 20) << "the team monster went to a storage slot that was out of view at first";
  // If the team monster landed at index 24, index 0 must now hold species 8 at level 25. Comparing
  // species and level together rules out another record of the same species.
  EXPECT_EQ(DataMonster(took, player()->dataMonster()[0].monsterLvl), roster[static_cast<std::size_t>(from0)]);
}

TEST_F(CollectionTest, ACandyGivesOneLevelShowsTheEvolveButtonAndSurvivesAPause) {
  Start({{0, 9}, {12, 3}}, "", 2);
  OpenInventory();
  CandyPexUI* candy = inventory()->_candy.get();
  ASSERT_TRUE(candy->gameObject()->activeInHierarchy());
  EXPECT_EQ(candy->text->text, "2");
  std::vector<ButtonCapsuleMonster*> s = Slots();
  EXPECT_FALSE(s[0]->evolveButton->gameObject()->activeSelf());
  // The gauge is the level divided by the evolution level, here 9 / 10.
  EXPECT_NEAR(s[0]->imageEvolve->fillAmount(), 0.9f, 1e-4f);

  // Let go over nothing: the ghost goes home, nothing is spent.
  Drag(ui::ScreenCenter(candy->gameObject()), {Screen::width() * 0.5f, Screen::height() * 0.955f});
  StepSeconds(0.2f);
  EXPECT_EQ(store->GetInt("ITEMCANDYPEX1"), 2);
  EXPECT_FALSE(candy->fakeView->activeSelf());

  // One candy takes the record from level 9 to 10, clears its experience, lowers the stored count
  // from 2 to 1 and saves the roster, with no need to close the menu.
  DragOnto(candy->gameObject(), s[0]->gameObject());
  EXPECT_EQ(player()->dataMonster()[0].monsterLvl, 10);
  EXPECT_EQ(player()->dataMonster()[0].monsterExperience, 0);
  EXPECT_EQ(store->GetInt("ITEMCANDYPEX1"), 1);
  EXPECT_NE(store->GetString("MONSTERS1").find("\"monsterLvl\":10"), std::string::npos) << "saved at once";
  EXPECT_TRUE(s[0]->evolveButton->gameObject()->activeSelf()) << "level 10 reaches the evolution level";
  EXPECT_EQ(s[0]->_monsterLevelUI->tMonsterLVl->text, "10");
  EXPECT_EQ(CollectionStats::Of(world()).candiesUsed, 1);

  // The follower still walking the old level must not undo the candy.
  session->Pause(true);
  // The follower still has level 9 at this point, so a pause that saved the follower's level over
  // the record would take the candy's effect away.
  session->Pause(false);
  EXPECT_NE(store->GetString("MONSTERS1").find("\"monsterLvl\":10"), std::string::npos);

  DragOnto(candy->gameObject(), s[1]->gameObject());
  EXPECT_EQ(player()->dataMonster()[1].monsterLvl, 4);
  EXPECT_EQ(store->GetInt("ITEMCANDYPEX1"), 0);
  EXPECT_TRUE(candy->gameObject()->activeSelf()) << "hidden only 0.1 s after the drag";
  // The button stays for 0.1 s after the last candy is dropped, so the check for its absence has
  // to wait longer than that.
  StepSeconds(0.2f);
  EXPECT_FALSE(candy->gameObject()->activeSelf()) << "no candy left, no button";
  Back();
  EXPECT_EQ(player()->character->allyMonster()[0]->lvl(), 10) << "the follower took its new level";
}

TEST_F(CollectionTest, EachSlotShowsWhereItsMonsterStandsOnTheWayToEvolving) {
  Start({{12, 1}});
  struct Case {
    DataMonster record;
    bool gauge;
    float fill;
    bool evolve, superGauge;
    float superFill;
    bool superButton, mark;
  };
  // Species 0 evolves at 10; 1 is its evolved form, super-evolving at 20; 12 has no evolution.
  const Case cases[] = {
      {{0, 5}, true, 0.5f, false, false, 0, false, false}, {{0, 10}, false, 0, true, false, 0, false, false},
      {{0, 40}, false, 0, true, false, 0, false, false},   {{1, 10}, false, 0, false, true, 0.5f, false, false},
      {{1, 20}, false, 0, false, false, 0, true, false},   {{1, 30, 0, true}, false, 0, false, false, 0, false, true},
      {{12, 50}, false, 0, false, false, 0, false, false}, {{12, 50, 0, true}, false, 0, false, false, 0, false, true},
  };
  // The gauges show level over target: 5 / 10 for species 0 and 10 / 20 for species 1. Species 0
  // at level 40 still offers only the plain evolution, and a record already super-evolved shows
  // just its mark, whatever its species.
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.record.monsterID) + " level " + std::to_string(c.record.monsterLvl));
    // The roster is replaced as well, so that index 0, given to the slot, names the same record
    // the slot is built from.
    player()->dataMonster() = {c.record};
    ButtonCapsuleMonster* slot = inventory()->CreateCapsule(c.record, inventory()->_groupTeam.get(), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->evolveJauge->activeSelf(), c.gauge);
    if (c.gauge) {
      EXPECT_NEAR(slot->imageEvolve->fillAmount(), c.fill, 1e-4f);
    }
    EXPECT_EQ(slot->evolveButton->gameObject()->activeSelf(), c.evolve);
    EXPECT_EQ(slot->superEvolveJauge->activeSelf(), c.superGauge);
    if (c.superGauge) {
      EXPECT_NEAR(slot->imageSuperEvolve->fillAmount(), c.superFill, 1e-4f);
    }
    EXPECT_EQ(slot->bSuperEvolve->gameObject()->activeSelf(), c.superButton);
    EXPECT_EQ(slot->iSuperEvolve->activeSelf(), c.mark);
    // Removed at once and not at the end of a frame, so that no slot of an earlier case is left in
    // the team group when the next is built.
    DestroyImmediate(slot->gameObject());
  }
}

TEST_F(CollectionTest, EvolveButtonWithNoAdChangesNothing) {
  Start({{0, 12}});
  OpenInventory();
  ButtonCapsuleMonster* s = Slots()[0];
  // Refreshed several times, the button still carries one action.
  for (int i = 0; i < 3; ++i) s->RefreshUI();
  ASSERT_TRUE(s->evolveButton->gameObject()->activeSelf());
  // Were each refresh to add a listener, a single press would start the action several times over.
  EXPECT_EQ(s->evolveButton->onClick.GetListenerCount(), 1u);
  Tap(s->evolveButton->gameObject());
  StepSeconds(1);
  // This build has no ad unit: the rewarded ad answers "not watched".
  EXPECT_TRUE(log.Contains("rewarded ad not watched")) << "the press asked for the ad";
  EXPECT_EQ(RosterIds(), (std::vector<int>{0}));
  EXPECT_FALSE(player()->evolutionSystem->gameObject()->activeSelf());
  EXPECT_TRUE(inventory()->gameObject()->activeSelf());
}

TEST_F(CollectionTest, EvolutionChangesTheRecordSavesAtOnceAndPlaysToTheMenu) {
  Start({{2, 3}, {0, 12, 4.5f, true}, {0, 30}}, "[2,0,1]");
  OpenInventory();
  EvolutionSystem* evo = player()->evolutionSystem.get();
  evo->Display();
  // Two records are of species 0, at indices 1 and 2. The one at index 1 changes and the other
  // keeps its species.
  evo->LaunchEvolution(0, 1);
  // The data change is whole and saved before the cinematic moves.
  EXPECT_EQ(player()->dataMonster()[1], DataMonster(1, 12, 4.5f, true)) << "level, experience and flag carry over";
  EXPECT_EQ(player()->dataMonster()[2].monsterID, 0) << "only the first of the species evolves";
  // The new species is appended without a check for duplicates: 1 was listed already, so the
  // history ends in two of them. Code reading the history has to cope with repeats.
  EXPECT_EQ(store->GetString("HISTORIQUEMONSTERS1"), "[2,0,1,1]") << "listed again though known";
  EXPECT_NE(store->GetString("MONSTERS1").find("{\"monsterID\":1,\"monsterLvl\":12"), std::string::npos);
  EXPECT_EQ(evo->_spawnMonster->transform()->childCount(), 2) << "old and new forms on the stage";
  EXPECT_TRUE(evo->_stage->activeSelf());
  StepSeconds(1);
  EXPECT_FALSE(inventory()->gameObject()->activeSelf()) << "the menu made way for the cinematic";
  EXPECT_EQ(CollectionStats::Of(world()).evolutions, 1);

  // With the second stepped above this makes 7.6 s, between the menu's return at 7.5 s and the
  // stage's end at 8.3 s, so both must be active together.
  StepSeconds(6.6f);  // t = 7.6
  EXPECT_TRUE(inventory()->gameObject()->activeSelf()) << "the menu is back at 7.5 s";
  EXPECT_TRUE(evo->gameObject()->activeSelf()) << "the stage stays until 8.3 s";
  EXPECT_EQ(Slots()[1]->id, 1) << "slots rebuilt from the changed records";
  // Now at 8.4 s, just past the end of the cinematic.
  StepSeconds(0.8f);
  EXPECT_FALSE(evo->gameObject()->activeSelf());
  EXPECT_FALSE(evo->_stage->activeSelf());
  Back();
  EXPECT_EQ(FollowerIds(), (std::vector<int>{2, 1, 0}));
}

TEST_F(CollectionTest, QuittingMidCinematicKeepsTheEvolutionAndTheSuperEvolution) {
  Start({{1, 22}, {4, 2}, {6, 2}, {3, 25}});
  OpenInventory();
  EvolutionSystem* evo = player()->evolutionSystem.get();
  evo->Display();
  // The argument is a species and not a place in the roster: 1 finds the record at index 0, while
  // index 1 holds species 4 and is left alone.
  evo->LaunchSuperEvolve(1);
  EXPECT_TRUE(player()->character->allyMonster()[0]->isSuperEvolve()) << "the follower's damage changes at once";
  evo->LaunchSuperEvolve(3);
  EXPECT_TRUE(player()->dataMonster()[3].isSuperEvolve) << "a storage monster changes only its record";
  // Two seconds in, the cinematic is still under way when the session restarts, so the flags must
  // not depend on its reaching the end.
  StepSeconds(2);
  Restart();
  Step(2);
  EXPECT_TRUE(player()->dataMonster()[0].isSuperEvolve);
  EXPECT_TRUE(player()->dataMonster()[3].isSuperEvolve);
  EXPECT_TRUE(player()->character->allyMonster()[0]->isSuperEvolve());
}

TEST_F(CollectionTest, TheRegisterShowsWhatWasOwnedAndOpensItsDetail) {
  Start({{0, 5}, {12, 5}}, "[0,12]");
  MenuMonsterDex* dex = menuGame()->menuMonsterDex.get();
  GameObject* dexButton = nullptr;
  // The button is found by its object's name under the left part of the HUD, so renaming that
  // object breaks this test.
  for (Transform* c : menuGame()->mainHUD->leftHUD->transform()->children())
    if (c->gameObject()->name == "Register") dexButton = c->gameObject();
  ASSERT_NE(dexButton, nullptr);
  Tap(dexButton);
  StepSeconds(1);
  EXPECT_EQ(player()->currentGameMode(), GameMode::Menu);
  // There is one button for each species and they are indexed by species id, which is why 0, 5 and
  // 12 below pick out particular species.
  ASSERT_EQ(static_cast<int>(dex->_buttons.size()), NVBehaviour::RESOURCESMANAGER->numberMonster);
  ButtonMonsterDex* known = dex->_buttons[0].get();
  ButtonMonsterDex* unknown = dex->_buttons[5].get();
  EXPECT_EQ(known->iIconMonster->color, Color(1, 1, 1, 1));
  EXPECT_EQ(unknown->iIconMonster->color, Color(0, 0, 0, 1)) << "a silhouette";
  EXPECT_TRUE(unknown->iCircle->transform()->GetChild(1)->gameObject()->activeSelf());
  Tap(unknown->gameObject());
  StepSeconds(1);
  EXPECT_FALSE(dex->_isViewMonsterUi) << "an undiscovered species opens nothing";

  Tap(known->gameObject());
  StepSeconds(1);
  ViewMonsterUI* view = dex->viewMonsterUI();
  ASSERT_TRUE(view->gameObject()->activeSelf());
  EXPECT_NEAR(view->transform()->position().x, Screen::width() / 2, 1.0f);
  EXPECT_EQ(menuGame()->previewMonster->_spawnMonster->transform()->childCount(), 1) << "the model turns on the stage";
  ASSERT_EQ(view->_group->transform()->childCount(), 3) << "species, arrow, evolved form";
  EXPECT_EQ(view->_group->transform()->GetChild(1)->gameObject()->GetComponentInChildren<Text>()->text, "Level: 10");
  EXPECT_EQ(view->_group->transform()->GetChild(2)->gameObject()->GetComponent<ButtonMonsterDex>()->iIconMonster->color,
            Color(0, 0, 0, 1))
      << "the evolved form is not owned yet";

  // The same back button works in two steps: with a detail open it closes only that and leaves the
  // register up. A further press, later in the test, closes the register and gives control back to
  // the player.
  Tap(dex->bBack->gameObject());
  StepSeconds(1);
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_TRUE(dex->gameObject()->activeSelf());
  // Species 12 has no evolution, so its detail shows the text saying so and the group that held
  // species, arrow and evolved form is empty.
  Tap(dex->_buttons[12]->gameObject());
  StepSeconds(1);
  EXPECT_TRUE(view->_notEvolveText->activeSelf());
  EXPECT_EQ(view->_group->transform()->childCount(), 0);
  Tap(dex->bBack->gameObject());
  StepSeconds(1);
  Tap(dex->bBack->gameObject());
  StepSeconds(1);
  EXPECT_FALSE(dex->gameObject()->activeSelf());
  EXPECT_EQ(player()->currentGameMode(), GameMode::Free);

  // Evolved into since: discovered at the next display.
  player()->dataHistoriqueMonster().push_back(1);
  // The history was changed while the register was closed. Opening it again has to recolour the
  // existing button, since its silhouette was set from the older list.
  Tap(dexButton);
  StepSeconds(1);
  EXPECT_EQ(dex->_buttons[1]->iIconMonster->color, Color(1, 1, 1, 1));
}

// The collection screens speak the player's language, built or already open.
TEST_F(CollectionTest, TheCollectionScreensFollowTheLanguage) {
  Start({{0, 5}});
  const auto label = [](const Button* b) { return b->gameObject()->GetComponentInChildren<Text>(true)->text; };
  EXPECT_EQ(label(menuGame()->bInventory.get()), "Team");
  // The HUD button already exists at this moment and has to change its text in place, while the
  // inventory is opened only afterwards and must come up in French.
  NVManager::instance->i18nManager->SetLanguage("fr");
  Step();
  EXPECT_EQ(label(menuGame()->bInventory.get()), "Équipe");
  OpenInventory();
  EXPECT_EQ(label(inventory()->bBack.get()), "Retour");
  const Text* hint = nullptr;
  // Inactive texts are searched too, since the player in this test holds no candy and the hint may
  // be hidden.
  for (const Text* t : world().FindObjectsOfType<Text>(true))
    if (t->gameObject()->name == "CandyHint") hint = t;
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text, "glisse sur un monstre");
  EXPECT_EQ(Tr("evolves_at"), "Niveau :");
}

TEST_F(CollectionTest, ADamagedOrHugeRosterOpensAndShowsWhatItCan) {
  // Four damaged records come first: a species beyond the known ones, a negative species and
  // level, an enormous level, and a level of zero with negative experience. The 1200 ordinary ones
  // after them make the list long.
  std::vector<DataMonster> roster = {{99, 5}, {-7, -3}, {3, 2000000000}, {0, 0, -5}};
  for (int i = 0; i < 1200; ++i) roster.push_back({i % 16, 1 + i % 40});
  Start(roster);
  // The count is taken after loading, so only errors logged while the menu opens, scrolls and
  // builds its slots make the test fail.
  const long errors = log.Count(LogLevel::Error);
  OpenInventory();
  EXPECT_EQ(inventory()->slotCount(), static_cast<int>(roster.size())) << "one place per record";
  // The roster has 1204 records and fewer than 60 slot objects, so Slots() returns only what is
  // built at present. A position in that list is not a roster index once the view has scrolled.
  EXPECT_LT(Slots().size(), 60u) << "only the rows near the view are built";
  // Scrolled to the bottom, the last records get their slots, each its own.
  inventory()->_scrollBackpack->SetVerticalNormalizedPosition(0);
  // The frames let the list build the rows at its new position; until then the slots may still be
  // those of the top.
  Step(2);
  std::vector<ButtonCapsuleMonster*> built = Slots();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.back()->indexArray, static_cast<int>(roster.size()) - 1);
  // Each slot must carry the id of the record its own indexArray names, even for the damaged
  // species, so a slot built for the wrong row is caught here.
  for (ButtonCapsuleMonster* slot : built)
    EXPECT_EQ(slot->id, roster[static_cast<std::size_t>(slot->indexArray)].monsterID) << slot->indexArray;
  EXPECT_EQ(log.Count(LogLevel::Error), errors);
  Back();
  EXPECT_EQ(static_cast<int>(player()->dataMonster().size()), static_cast<int>(roster.size())) << "nothing lost";
}

TEST_F(CollectionTest, ThumbSizedAndInsideA320PixelPortraitScreen) {
  // Set before Start, because the session is booted with this screen size and the layout follows
  // from it.
  screen = {320, 693};
  Start({{0, 5}, {2, 6}, {4, 7}, {6, 8}, {8, 9}, {10, 9}}, "", 3);
  OpenInventory();
  auto expectThumb = [](const GameObject* go) {
    // The cast is needed only because RectTransform::Of takes a non-const object; nothing is
    // modified through it.
    Rect r = RectTransform::Of(const_cast<GameObject*>(go))->screenRect();
    EXPECT_GE(std::min(r.width, r.height), 44.0f) << go->name;
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 320.5f) << go->name;
  };
  for (ButtonCapsuleMonster* s : Slots()) expectThumb(s->gameObject());
  // Storage slots sit wholly inside the storage's view, clear of its scroll bar.
  const Rect view = inventory()->_scrollBackpack->viewport->screenRect();
  for (ButtonCapsuleMonster* s : Slots()) {
    // Team slots lie outside the scrolling view, so only indices from TEAM_SLOTS upward are held
    // to its borders.
    if (s->indexArray < MenuInventory::TEAM_SLOTS) continue;
    const Rect r = RectTransform::Of(s->gameObject())->screenRect();
    EXPECT_GE(r.x, view.x - 0.5f);
    EXPECT_LE(r.x + r.width, view.x + view.width + 0.5f) << "slot " << s->indexArray;
  }
  expectThumb(inventory()->bBack->gameObject());
  expectThumb(inventory()->_candy->gameObject());
  Text* level = Slots()[0]->_monsterLevelUI->tMonsterLVl.get();
  // The font size is scaled by 320 / 1248, about 0.256, so it must be at least 62.4 to come out at
  // 16 pixels.
  EXPECT_GE(level->fontSize * 320.0f / 1248.0f, 16.0f) << "the level reads at a glance";
}

}  // namespace

namespace {

TEST_F(CollectionTest, TheBotArrangesItsTeamSpendsCandiesAndVisitsTheRegisterByTouch) {
  Start({{0, 3}, {2, 4}, {4, 5}, {6, 20}, {8, 30}}, "[0,2,4,6,8]", 3);
  content::AutoplayBot bot(5);
  // The limit is 72000 frames, 20 minutes of game time. The loop ends at the first visit to the
  // register, which the assertion after it requires, so running out of time is a failure.
  for (int i = 0; i < 60 * 1200 && bot.collection().registerVisits() < 1; ++i) {
    bot.Step(*session);
    // The bot acts before the tick, so that its touches are there for the frame that follows.
    session->Tick();
  }
  ASSERT_GE(bot.collection().registerVisits(), 1);
  const auto& roster = player()->dataMonster();
  // Captures on the way may add to it.
  ASSERT_GE(roster.size(), 5u) << "nothing lost on the way";
  auto level = [](const DataMonster& a, const DataMonster& b) { return a.monsterLvl < b.monsterLvl; };
  // The first three records are the team. The size check above guarantees at least two more, so
  // neither range is empty and dereferencing the results is valid.
  const int weakestTeam = std::min_element(roster.begin(), roster.begin() + 3, level)->monsterLvl;
  const int strongestStorage = std::max_element(roster.begin() + 3, roster.end(), level)->monsterLvl;
  // At the start levels 20 and 30 sit in storage while the team has 3, 4 and 5, so this holds only
  // if the bot really moved records.
  EXPECT_GE(weakestTeam, strongestStorage) << "the strongest walk in the team";
  // The three staged candies, and any the rate popup gave since.
  EXPECT_GE(CollectionStats::Of(world()).candiesUsed, 3);
  // Comparing the whole text proves that the store matches the roster in memory in order, levels
  // and flags, with no exchange or candy left unsaved.
  EXPECT_EQ(store->GetString("MONSTERS1"), DumpJson(Json(roster)));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(FollowerIds()[i], roster[i].monsterID);
}

}  // namespace
