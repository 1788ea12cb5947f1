// The item counts' developer keys, through the main scene's DataManager: B adds
// a candy straight to the store, V logs both counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/framework/data_manager.h"
#include "game/framework/inventory_items.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

class InventoryItemsTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Boot();
    Step(2);
    ASSERT_TRUE(NVBehaviour::DATAMANAGER && NVBehaviour::DATAMANAGER->inventoryItems);
    inv = NVBehaviour::DATAMANAGER->inventoryItems.get();
  }
  // Holds the key down for `frames` frames, then lets it go.
  void Press(KeyCode key, int frames = 1) {
    session->InjectKey(key, true);
    Step(frames);
    session->InjectKey(key, false);
    Step();
  }
  std::vector<std::string> LinesStartingWith(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
      for (const std::string& p : prefixes)
        if (line.find(p) != std::string::npos) out.push_back(line.substr(line.find(p)));
    return out;
  }
  InventoryItems* inv = nullptr;
};

TEST_F(InventoryItemsTest, KeyBAddsOneCandyPerPressStraightToTheStore) {
  ASSERT_EQ(inv->GetItemCount("CANDYPEX"), 0);
  Press(KeyCode::B);
  EXPECT_EQ(store->GetInt("ITEMCANDYPEX1", 0), 1);
  Press(KeyCode::B, 20);
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 2) << "a held key counts once";
  EXPECT_FALSE(store->HasKey("ITEMBAIE1")) << "berries untouched";

  // Polled only while the component is enabled.
  inv->SetEnabled(false);
  Press(KeyCode::B);
  inv->SetEnabled(true);
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 2);
}

TEST_F(InventoryItemsTest, KeyVLogsTheCandyCountThenTheBerryCount) {
  inv->SetItemCount("CANDYPEX", 7);
  inv->SetItemCount("BAIE", -1);
  Press(KeyCode::V);
  EXPECT_EQ(LinesStartingWith({"Candy  ", "baie  "}), (std::vector<std::string>{"Candy  7", "baie  -1"}));
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 7) << "V only reads";
}

}  // namespace
