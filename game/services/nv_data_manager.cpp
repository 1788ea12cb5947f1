#include "game/services/nv_data_manager.h"

#include "game/base/a_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

void NVDataManager::Awake() {
  if (NVManager::instance) NVManager::instance->dataManager = Ref<NVDataManager>(this);
}

bool NVDataManager::GetSoundEffect() const { return ADataManager::GetInt(SOUNDEFFECT, 1) == 1; }
bool NVDataManager::GetSoundMusic() const { return ADataManager::GetInt(SOUNDMUSIC, 1) == 1; }
bool NVDataManager::GetVibration() const { return ADataManager::GetInt(VIBRATION, 1) == 1; }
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
