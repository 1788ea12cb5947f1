#pragma once
#include <string>
#include <vector>

#include "game/base/save_keys.h"
#include "game/base/data_monster.h"
#include "game/world/pnj.h"

namespace cf {

class Monster;
class UiTradeBubble;

// A trading post: the offered monster stands at tProposal.
class TraderShop : public NVBehaviour {
 public:
  Ref<Transform> tProposal;
};

// A character at a trading post who asks for one species the player owns and
// offers the monster standing at the post. One trade, then the trader
// component goes and the character stays as a plain figure.
class Trader : public Pnj {
 public:
  // Saved once the trade is done ("TRADED" + traderId), so a trader who has
  // traded stays a plain figure after a restart too.
  static inline const std::string& TRADED = SaveKey::TRADED;
  std::string traderId;
  PrefabRef monsterPrefab;
  std::vector<DataMonster> tradeMonsterPool;
  Ref<UiTradeBubble> uiTradeBubble;

  int wantedMonsterId() const { return _wantedMonsterId; }
  Monster* proposedMonster() const { return _proposedMonster.get(); }

  // When first active: the post, the wanted species (now, or at the first
  // monster the player gets) and the offered monster.
  void Start() override;
  void OnDestroy() override;

  void DisplayMonsterProposal(const DataMonster& m);
  bool IsTradePossible() const;
  void DisplayProposalUI();
  void HideProposalUI();
  void OnTradeAccepted();
  void OnTradeDenied();

 private:
  void ChooseWantedMonster();
  Ref<TraderShop> _myTraderShop;
  int _wantedMonsterId = -1;
  Ref<Monster> _proposedMonster;
  ListenerId _addListener = 0;
  ListenerId _modeListener = 0;
  bool _traded = false;
  // The offer is on screen (between DisplayProposalUI and HideProposalUI).
  bool _showing = false;
};

}  // namespace cf
