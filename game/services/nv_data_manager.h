#pragma once
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/store_reads.h"
#include "game/base/save_keys.h"

namespace cf {

// The publisher layer's flags and counters, through the versioned store facade.
class NVDataManager : public Component {
 public:
  static inline const std::string& SOUNDEFFECT = SaveKey::SOUNDEFFECT;
  static inline const std::string& SOUNDMUSIC = SaveKey::SOUNDMUSIC;
  static inline const std::string& VIBRATION = SaveKey::VIBRATION;
  static inline const std::string& INTERSTITIALS_NB = SaveKey::INTERSTITIALS_NB;
  static inline const std::string& REWARDEDS_NB = SaveKey::REWARDEDS_NB;
  static inline const std::string& SMALL_REVENUES = SaveKey::SMALL_REVENUES;

  int executionOrder() const override { return -15; }
  void Awake() override;

  bool GetSoundEffect() const;
  bool GetSoundMusic() const;
  bool GetVibration() const;
  void ToggleSoundEffect();
  void ToggleSoundMusic();
  void ToggleVibration();
  void IncrementInterstitialsNb();
  void IncrementRewardedsNb();
  int GetInterstitialsNb() const;
  int GetRewardedsNb() const;

  // Impression revenues still too small to report, by format+network+country.
  std::map<std::string, double> LoadSmallRevenues() const;
  void SaveSmallRevenues(const std::map<std::string, double>& m);

 private:
  // The switches are read on every sound effect and vibration: each answer is
  // kept until the store takes or fails a write or is swapped.
  struct KeptSwitch {
    bool known = false;
    bool on = true;
  };
  bool Switch(KeptSwitch& kept, const std::string& key) const;
  mutable StoreReads reads_;
  mutable KeptSwitch soundEffect_, soundMusic_, vibration_;
};

}  // namespace cf
