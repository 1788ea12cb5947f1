#pragma once
#include <string>
#include <vector>

#include "game/framework/nv_behaviour.h"
#include "game/base/data_monster.h"

namespace cf {

class Button;
class Player;
class Scrollbar;
class Text;

// The store menu: slides in from below, its list always opened at the top.
class MenuShop : public AMenu {
 public:
  static constexpr float SLIDE_DURATION = 0.8f;
  Ref<Button> bBack;
  Ref<Scrollbar> verticalScrollBar;

  void Start() override;
  void Display() override;
  void Hide() override;
  void OnDestroy() override;
  bool open() const { return _open; }

 private:
  // While open the game stays in Menu mode: a fight's delayed return to Free
  // would otherwise let a wild monster start a battle behind the store.
  void HoldMenuMode();
  bool _open = false;
  Ref<Player> _modeSource;
  ListenerId _modeListener = 0;
};

class BtStore;

// Every store entry below it, inactive ones included.
class Store : public NVBehaviour {
 public:
  std::vector<Ref<BtStore>> _btsStore;
  void Awake() override;
};

// One store entry: a reward granted at most maxBuy times. How many times it
// was granted lives under `key` in the store, without the facade's decoration.
class BtStore : public Module {
 public:
  std::string title;
  std::string description;
  std::string key;
  int maxBuy = 1;
  Ref<Button> bBuy;
  Ref<Text> tTitle;
  Ref<Text> tDescription;

  // When first active: texts, and the button armed or disabled by the count.
  void Start() override;
  // Grants the entry once (nothing once the limit is reached).
  void Reward();
  virtual void GiveReward() {}
  void DisableButton();
  virtual void SetupUI();
  // The stored grant count; damaged or beyond maxBuy loads as a safe value.
  int GrantCount();
  bool SoldOut() { return GrantCount() >= maxBuy; }
};

// Items of one kind per grant.
class BtStoreItem : public BtStore {
 public:
  std::string itemName;
  int nbItems = 1;
  void GiveReward() override;
};

// One monster, unless its species is already in the saved roster.
class BtStoreMonster : public BtStore {
 public:
  DataMonster dataMonster;
  void GiveReward() override;
};

}  // namespace cf
