/*
 * Holds the table of saved keys and translates between its names and the keys as the store has
 * them. StoredKey builds the stored form, through the facade for Versioned entries; FindSavedKey
 * goes the other way by rebuilding each entry's stored form and comparing. The table is built on
 * the first call and shared, so the pointers FindSavedKey returns stay valid after it.
 */
#include "game/base/save_keys.h"

#include "engine/storage/pref_store.h"
#include "game/base/a_data_manager.h"

namespace cf {

const std::vector<SavedKey>& SavedKeys() {
  using F = SavedKey::Form;
  using H = SavedKey::InHash;
  constexpr auto T = SavedKey::Value::Text;
  static const std::vector<SavedKey> keys{
      {SaveKey::MONSTERS, F::Versioned, H::TextAndNumber, false, {}, T},
      {SaveKey::HISTORIQUEMONSTERS, F::Versioned, H::TextAndNumber, false, {}, T},
      {SaveKey::GAMESAVE, F::Versioned, H::TextAndNumber, false, {}, T},
      {SaveKey::LOOP, F::Versioned, H::TextAndNumber},
      {SaveKey::LEVEL, F::Versioned, H::TextAndNumber},
      {SaveKey::BADGES, F::Versioned, H::TextAndNumber},
      {SaveKey::ITEM, F::Versioned, H::TextAndNumber, true, {ItemName::CANDYPEX, ItemName::BAIE}},
      {SaveKey::FIRSTLAUNCH, F::Versioned, H::TextAndNumber},
      {SaveKey::INTERSTITIALS_NB, F::Versioned, H::TextAndNumber},
      {SaveKey::REWARDEDS_NB, F::Versioned, H::TextAndNumber},
      {SaveKey::PSEUDO, F::Versioned, H::TextAndNumber, false, {}, T},
      {SaveKey::NUMCHARACTER, F::Versioned, H::TextAndNumber, true, {""}},
      {SaveKey::SOUNDEFFECT, F::Versioned, H::TextAndNumber},
      {SaveKey::SOUNDMUSIC, F::Versioned, H::TextAndNumber},
      {SaveKey::VIBRATION, F::Versioned, H::TextAndNumber},
      {SaveKey::LANGUAGE, F::Versioned, H::TextAndNumber, false, {}, T},
      {SaveKey::RATE_POPUP_SHOWN, F::Versioned, H::TextAndNumber},
      {SaveKey::RATE_POPUP_DONE, F::Versioned, H::TextAndNumber},
      {SaveKey::COINS, F::Raw, H::Number},
      {SaveKey::STORE_BERRIES, F::Raw, H::Number},
      {SaveKey::STORE_CANDIES, F::Raw, H::Number},
      {SaveKey::STORE_MONSTER, F::Raw, H::Number},
      {SaveKey::TRADED, F::Versioned, H::Number, true, {}},
      // Fractions of ad revenue waiting to be reported: bookkeeping for
      // analytics, not the player's progress.
      {SaveKey::SMALL_REVENUES, F::Versioned, H::No, false, {}, T},
      // Read only: the publisher's device id, when the platform sets one.
      {SaveKey::DEVICE_KEY, F::Versioned, H::No, false, {}, T},
  };
  return keys;
}

// The suffix joins the name before the version is added: ITEM with BAIE is versioned as ITEMBAIE,
// not as ITEM.
std::string StoredKey(const SavedKey& key, const std::string& suffix) {
  return key.form == SavedKey::Form::Versioned ? ADataManager::GetKey(key.name + suffix) : key.name + suffix;
}

// A name that isn't in the table counts as Versioned, so a Raw key must be listed to be found
// under its bare name.
std::string StoredKey(const std::string& name, const std::string& suffix) {
  for (const SavedKey& k : SavedKeys())
    if (k.name == name) return StoredKey(k, suffix);
  return ADataManager::GetKey(name + suffix);
}

const SavedKey* FindSavedKey(const std::string& storedKey) {
  // Must come before the family test: a copy ending in ".damaged11" also ends in the version digit
  // 1 and could pass for a family member.
  if (PrefStore::IsAsideKey(storedKey)) return nullptr;
  for (const SavedKey& k : SavedKeys()) {
    if (!k.family) {
      if (storedKey == StoredKey(k)) return &k;
      continue;
    }
    // A member is the family's stored key with its suffix before the version.
    const std::string bare = StoredKey(k);
    const std::string head = k.form == SavedKey::Form::Versioned ? ADataManager::_prefix + k.name : k.name;
    // The version digits for a Versioned family, nothing for a Raw one.
    const std::string tail = bare.substr(head.size());
    // The length test keeps head and tail from overlapping. The suffix between them isn't checked
    // against members, so an unlisted item name still finds ITEM.
    if (storedKey.size() >= bare.size() && storedKey.compare(0, head.size(), head) == 0 &&
        storedKey.compare(storedKey.size() - tail.size(), tail.size(), tail) == 0)
      return &k;
  }
  return nullptr;
}

}  // namespace cf
