#pragma once
// Every key the game keeps in the preference store, in one list. The classes
// that read and write a key take its name from here, and the state hash, the
// bot's checks and the app walk the table, so a newly saved key cannot stay
// out of the state hash unnoticed (a test compares a run's writes with it).
#include <string>
#include <vector>

namespace cf {

namespace SaveKey {
// Through the versioned facade, which stores "MONSTERS" as "MONSTERS1".
inline const std::string PSEUDO = "PSEUDO";
inline const std::string LEVEL = "LEVEL";
inline const std::string NUMCHARACTER = "NUMCHARACTER";  // and NUMCHARACTER + number
inline const std::string FIRSTLAUNCH = "FIRSTLAUNCH";
inline const std::string MONSTERS = "MONSTERS";
inline const std::string HISTORIQUEMONSTERS = "HISTORIQUEMONSTERS";
inline const std::string GAMESAVE = "GAMESAVE";
inline const std::string LOOP = "LOOP";
inline const std::string BADGES = "BADGES";
inline const std::string ITEM = "ITEM";      // + item name
inline const std::string TRADED = "TRADED";  // + trader id
inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
inline const std::string VIBRATION = "VIBRATION";
inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
inline const std::string SMALL_REVENUES = "SMALL_REVENUES";
inline const std::string RATE_POPUP_SHOWN = "RATE_POPUP_SHOWN";
inline const std::string RATE_POPUP_DONE = "RATE_POPUP_DONE";
inline const std::string LANGUAGE = "LANGUAGE";
inline const std::string DEVICE_KEY = "DEVICE_KEY";
// Written to the store as they stand, without the facade.
inline const std::string COINS = "COINS";
inline const std::string STORE_BERRIES = "STORE_BERRIES";
inline const std::string STORE_CANDIES = "STORE_CANDIES";
inline const std::string STORE_MONSTER = "STORE_MONSTER";
}  // namespace SaveKey

// The items counted under ITEM + name.
namespace ItemName {
inline const std::string CANDYPEX = "CANDYPEX";
inline const std::string BAIE = "BAIE";
}  // namespace ItemName

struct SavedKey {
  enum class Form { Versioned, Raw };
  // How the state hash shows the key: not at all, as "text|number" (any type
  // shows), or as its number.
  enum class InHash { No, TextAndNumber, Number };

  std::string name;
  Form form;
  InHash hash;
  // A family of keys, name + a suffix. The suffixes the game knows (item
  // names) are listed; a family without them (trader ids, character numbers)
  // takes its members from the content.
  bool family = false;
  std::vector<std::string> members = {};
  // What the value is: a whole number, or text (JSON records, names).
  enum class Value { Number, Text };
  Value value = Value::Number;
};

// In state-hash order within each way of showing.
const std::vector<SavedKey>& SavedKeys();

// The key as it stands in the store (the facade adds its version).
std::string StoredKey(const SavedKey& key, const std::string& suffix = "");
std::string StoredKey(const std::string& name, const std::string& suffix = "");

// The entry a stored key belongs to, or null (a ".damaged" copy belongs to none).
const SavedKey* FindSavedKey(const std::string& storedKey);

}  // namespace cf
