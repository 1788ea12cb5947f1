#include "game/services/nv_data_manager.h"

#include "game/base/a_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

void NVDataManager::Awake() {
  if (NVManager::instance) NVManager::instance->dataManager = Ref<NVDataManager>(this);
}

// ADataManager::GetInt(key, 1) == 1, remembering clean answers: a missing key
// or an int. A read the store failed or could not decode, and a value of
// another type (kept aside and logged on every read, as before), are not kept.
bool NVDataManager::Switch(KeptSwitch& kept, const std::string& key) const {
  if (!reads_.Kept()) soundEffect_ = soundMusic_ = vibration_ = KeptSwitch{};
  if (kept.known) return kept.on;
  const std::shared_ptr<PrefStore> store = PlayerPrefs::Backend();
  const std::string storeKey = ADataManager::GetKey(key);
  const std::uint64_t errors = store->errorCount();
  const std::optional<PrefValue> value = store->GetValue(storeKey);
  if (!value) {
    kept = {store->errorCount() == errors, true};
    return true;
  }
  if (const int* stored = std::get_if<int>(&*value)) {
    kept = {true, *stored == 1};
    return kept.on;
  }
  ADataManager::KeepDamaged(storeKey);
  return true;
}

bool NVDataManager::GetSoundEffect() const { return Switch(soundEffect_, SOUNDEFFECT); }
bool NVDataManager::GetSoundMusic() const { return Switch(soundMusic_, SOUNDMUSIC); }
bool NVDataManager::GetVibration() const { return Switch(vibration_, VIBRATION); }
void NVDataManager::ToggleSoundEffect() { ADataManager::SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1); }
void NVDataManager::ToggleSoundMusic() { ADataManager::SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1); }
void NVDataManager::ToggleVibration() { ADataManager::SetInt(VIBRATION, GetVibration() ? 0 : 1); }
void NVDataManager::IncrementInterstitialsNb() { ADataManager::SetInt(INTERSTITIALS_NB, GetInterstitialsNb() + 1); }
void NVDataManager::IncrementRewardedsNb() { ADataManager::SetInt(REWARDEDS_NB, GetRewardedsNb() + 1); }
int NVDataManager::GetInterstitialsNb() const { return ADataManager::GetInt(INTERSTITIALS_NB, 0); }
int NVDataManager::GetRewardedsNb() const { return ADataManager::GetInt(REWARDEDS_NB, 0); }

std::map<std::string, double> NVDataManager::LoadSmallRevenues() const {
  std::map<std::string, double> out;
  // Read as a record, so damaged text is kept aside before the next save
  // overwrites it.
  auto j = ADataManager::GetObject<Json>(SMALL_REVENUES, "{}");
  if (j && !j->is_object() && ADataManager::HasKey(SMALL_REVENUES))
    ADataManager::KeepDamaged(ADataManager::GetKey(SMALL_REVENUES));
  if (j && j->is_object())
    for (auto& [k, v] : j->items())
      if (v.is_number()) out[k] = static_cast<double>(v.get<float>());
  return out;
}

void NVDataManager::SaveSmallRevenues(const std::map<std::string, double>& m) {
  Json j = Json::object();
  for (auto& [k, v] : m) j[k] = static_cast<float>(v);
  ADataManager::SetString(SMALL_REVENUES, DumpJson(j));
}

}  // namespace cf
