// The saved-key list: every key a run writes is on it, and the state hash
// shows every key the list says it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/bot/autoplay_bot.h"
#include "content/session.h"
#include "engine/storage/memory_store.h"
#include "game/base/save_keys.h"

using namespace cf;

namespace {

// A memory store that remembers every key written to it.
class KeyRecordingStore : public MemoryStore {
 public:
  std::set<std::string> written;

 protected:
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override {
    written.insert(key);
    return MemoryStore::Write(key, value, error);
  }
};

TEST(SaveKeysTest, StoredKeysFindTheirEntry) {
  struct Case {
    std::string stored;
    std::string entry;  // empty: none
  } cases[] = {
      {"MONSTERS1", SaveKey::MONSTERS},
      {"ITEMBAIE1", SaveKey::ITEM},
      {"ITEMCANDYPEX1", SaveKey::ITEM},
      {"TRADEDshore1", SaveKey::TRADED},
      {"NUMCHARACTER01", SaveKey::NUMCHARACTER},
      {"COINS", SaveKey::COINS},
      {"STORE_MONSTER", SaveKey::STORE_MONSTER},
      {"MONSTERS", ""},
      {"COINS1", ""},  // the wrong form
      {"MONSTERS1.damaged", ""},
      {"ITEMBAIE1.damaged11", ""},  // copies kept aside
      {"MONSTERS2", ""},
      {"SOMETHING1", ""},
  };
  for (const Case& c : cases) {
    const SavedKey* k = FindSavedKey(c.stored);
    EXPECT_EQ(k ? k->name : "", c.entry) << c.stored;
  }
}

TEST(SaveKeysTest, EveryKeyABotRunWritesIsListedAndTheStateHashShowsIt) {
  auto store = std::make_shared<KeyRecordingStore>();
  content::GameSession s;
  content::SessionOptions o;
  o.store = store;
  o.ads = "house";
  std::string err;
  ASSERT_TRUE(s.Boot(o, &err)) << err;
  content::AutoplayBot bot(1);
  for (int i = 0; i < 60 * 900; ++i) {
    bot.Step(s);
    s.Tick();
  }
  const std::string text = "\n" + s.StateText();
  s.Quit();

  // The run reached the roster, the world save, the wallet, a trade and a setting.
  for (const std::string& key : {StoredKey(SaveKey::MONSTERS), StoredKey(SaveKey::GAMESAVE), SaveKey::COINS,
                                 StoredKey(SaveKey::VIBRATION), StoredKey(SaveKey::INTERSTITIALS_NB)})
    EXPECT_TRUE(store->written.count(key)) << key << " was not written; the run is too short to test the list";
  EXPECT_TRUE(std::any_of(store->written.begin(), store->written.end(), [](const std::string& k) {
    const SavedKey* e = FindSavedKey(k);
    return e && e->name == SaveKey::TRADED;
  })) << "no trade was made";

  for (const std::string& key : store->written) {
    if (PrefStore::IsAsideKey(key)) continue;
    const SavedKey* k = FindSavedKey(key);
    ASSERT_NE(k, nullptr) << key << " is saved but missing from SavedKeys()";
    if (k->hash != SavedKey::InHash::No) {
      EXPECT_NE(text.find("\n" + key + "="), std::string::npos) << key << " is missing from the state text";
    }
  }
}

}  // namespace
