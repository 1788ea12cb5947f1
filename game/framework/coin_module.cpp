/*
 * Keeps the coin balance and the displays that show it. Gains and losses go through Add, which
 * records the old total in previous, computes the new one and raises onUpdate. CoinAnimated
 * compares the two to choose its pulse, so both must be set before the event. During play the
 * stored balance lags behind total until _save writes it. The static calls reach the single
 * instance, and without one they change nothing and report 0 or false.
 */
#include "game/framework/coin_module.h"

#include <algorithm>
#include <climits>

#include "engine/storage/player_prefs.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "game/framework/a_game.h"
#include "game/framework/stored_count.h"

namespace cf {

int CoinModule::Total() { return Instance() ? Instance()->total : 0; }
int CoinModule::Current() { return Instance() ? Instance()->current : 0; }
int CoinModule::Previous() { return Instance() ? Instance()->previous : 0; }

void CoinModule::AddListener(std::function<void()> action) {
  if (Instance()) Instance()->onUpdate.AddListener(std::move(action));
}

void CoinModule::AddCoins(int toAdd) {
  if (Instance()) Instance()->Add(toAdd);
}

bool CoinModule::TryRemoveCoin(int toRemove) {
  if (!Instance() || Instance()->total < toRemove) return false;
  AddCoins(-toRemove);
  return true;
}

void CoinModule::Reset() {
  CoinModule* c = Instance();
  if (!c) return;
  // With previous equal to total, CoinAnimated just rewrites its number and does not pulse.
  c->total = c->previous = c->current = 0;
  PlayerPrefs::SetInt(COINS, 0);
  c->onUpdate.Invoke();
}

int CoinModule::Stored() const { return ReadStoredCount(COINS, 0, INT_MAX); }

void CoinModule::Add(int toAdd) {
  previous = total;
  // Sums are taken in 64 bits and held in range: a huge gain saturates
  // instead of wrapping round to a negative balance.
  auto clampSum = [](long long a, long long b) {
    // A total of 5 with a change of -8 gives 0, and INT_MAX plus 1 stays at INT_MAX.
    return static_cast<int>(std::clamp(a + b, 0LL, static_cast<long long>(INT_MAX)));
  };
  if (AGAME && AGAME->state() == AGame::States::Playing) {
    total = clampSum(total, toAdd);
    // Unlike the balance, this running sum may go below zero: a gain of 10 and a loss of 15 leave
    // -5. It is therefore held to the whole int range.
    current = static_cast<int>(std::clamp(static_cast<long long>(current) + toAdd, static_cast<long long>(INT_MIN),
                                          static_cast<long long>(INT_MAX)));
  } else {
    total = clampSum(Stored(), toAdd);
    PlayerPrefs::SetInt(COINS, total);
  }
  onUpdate.Invoke();
}

void CoinModule::_save() {
  const int stored = Stored();
  if (total != stored) {
    // The displays get the whole unsaved change as one step: with 100 stored and a total of 130,
    // they go from 100 to 130.
    previous = stored;
    onUpdate.Invoke();
    PlayerPrefs::SetInt(COINS, total);
    // Once the change has been shown, the two are made equal so that a later onUpdate does not
    // play the same pulse again.
    previous = total;
  }
  current = 0;
}

void CoinModule::Awake() {
  ISingleton<CoinModule>::Awake();
  // The base Awake may leave another wallet as the instance; a duplicate must not load the balance
  // or listen for Home.
  if (Instance() != this) return;
  total = previous = Stored();
  if (AGAME) {
    Ref<CoinModule> self(this);
    _stateListener = AGAME->onStateChange.AddListener([self](AGame::States s) {
      if (self && s == AGame::States::Home) self->_save();
    });
  }
}

void CoinModule::Start() { onUpdate.Invoke(); }

void CoinModule::OnApplicationPause(bool paused) {
  if (paused) _save();
}

void CoinModule::OnApplicationQuit() {
  NVBehaviour::OnApplicationQuit();
  _save();
}

void CoinModule::OnDestroy() {
  // A zero id means Awake never subscribed, for example in a duplicate wallet or when AGAME was
  // not set.
  if (AGAME && _stateListener) AGAME->onStateChange.RemoveListener(_stateListener);
  _stateListener = 0;
  ISingleton<CoinModule>::OnDestroy();
}

void Coin::Awake() {
  NVBehaviour::Awake();
  Ref<Coin> self(this);
  CoinModule::AddListener([self] {
    if (self) self->OnCoinUpdate();
  });
  // A display first shown after the wallet's start-up update shows the balance too.
  OnCoinUpdate();
}

void Coin::OnCoinUpdate() {
  if (_tCoin) _tCoin->text = std::to_string(CoinModule::Total());
}

void CoinAnimated::Awake() {
  NVBehaviour::Awake();
  // Taken before the first pulse, since every pulse starts from this size and returns to it.
  if (_scaler) _baseScale = _scaler->localScale();
  Ref<CoinAnimated> self(this);
  CoinModule::AddListener([self] {
    if (self) self->OnCoinUpdate();
  });
  if (_tCoin) _tCoin->text = std::to_string(CoinModule::Total());
}

void CoinAnimated::OnCoinUpdate() {
  if (CoinModule::Total() > CoinModule::Previous()) {
    UpdateText(Vector3::one() * 1.2f);
  } else if (CoinModule::Total() < CoinModule::Previous()) {
    UpdateText(Vector3::one() * 0.8f);
  } else if (_tCoin) {
    _tCoin->text = std::to_string(CoinModule::Total());
  }
}

void CoinAnimated::UpdateText(Vector3 scale, float speed) {
  CF_FAIL_NULL(_scaler);
  DOKill(_scaler.get());
  // A pulse cut short leaves the scale part way, so it is reset here; otherwise quick gains would
  // start from the wrong size.
  _scaler->SetLocalScale(_baseScale);
  if (_tCoin) _tCoin->text = std::to_string(CoinModule::Previous());
  Ref<CoinAnimated> self(this);
  const float half = speed * 0.5f;
  // The old number stays up for the first half and the new one appears at the peak. At the default
  // speed of 0.25 each half lasts 0.125 seconds.
  DOScale(_scaler.get(), scale, half).SetEase(Ease::Linear).OnComplete([self, half] {
    if (!self || !self->_scaler) return;
    if (self->_tCoin) self->_tCoin->text = std::to_string(CoinModule::Total());
    DOScale(self->_scaler.get(), self->_baseScale, half).SetEase(Ease::Linear);
  });
}

}  // namespace cf
