#pragma once
#include <string>

#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"

namespace cf {

class Text;

// The coin wallet. While a game is played, changes stay in memory (current
// sums them) and are written on return home, pause and quit; outside play
// every change is written at once. The balance lives under the raw key "COINS".
class CoinModule : public ISingleton<CoinModule> {
 public:
  static inline const std::string& COINS = SaveKey::COINS;

  Event<> onUpdate;

  static int Total();
  static int Current();
  static int Previous();
  static void AddListener(std::function<void()> action);
  static void AddCoins(int toAdd);
  static void RemoveCoins(int toRemove) { AddCoins(-toRemove); }
  // False, with no change, when the balance is short.
  static bool TryRemoveCoin(int toRemove);
  static void Reset();

  // Before the displays, so the wallet is there when they subscribe.
  int executionOrder() const override { return -1; }
  // On creation: the stored balance, and a save whenever the state becomes Home.
  void Awake() override;
  // When first active: one update for the displays.
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  int total = 0;
  int current = 0;
  int previous = 0;

 private:
  // The stored balance; a damaged or negative one loads as 0 (its text kept aside).
  int Stored() const;
  void Add(int toAdd);
  void _save();
  std::size_t _stateListener = 0;
};

// The balance as a plain number.
class Coin : public NVBehaviour {
 public:
  Ref<Text> _tCoin;
  void Awake() override;
  void OnCoinUpdate();
};

// The balance as a number that pulses larger on a gain and smaller on a loss.
class CoinAnimated : public NVBehaviour {
 public:
  static constexpr float SPEED = 0.25f;
  Ref<Transform> _scaler;
  Ref<Text> _tCoin;
  Vector3 _baseScale = Vector3::one();
  void Awake() override;
  void OnCoinUpdate();
  void UpdateText(Vector3 scale, float speed = SPEED);
};

}  // namespace cf
