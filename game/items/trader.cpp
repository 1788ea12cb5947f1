/*
 * Offers a trade of one random pool monster for a random species the player holds. Start makes
 * both choices, DisplayProposalUI presents them, and the answer comes back through OnTradeAccepted
 * or OnTradeDenied. _showing tells the mode listener whether there is an offer to close, and
 * _traded limits the exchange to one. With a traderId the finished trade is also stored, which
 * keeps the trader from offering again.
 */
#include "game/items/trader.h"

#include "engine/anim/animator.h"
#include "game/base/a_data_manager.h"
#include "game/world/main_hud.h"
#include "game/framework/resources_manager.h"
#include "game/items/ui_trade.h"
#include "game/monsters/monster.h"
#include "game/services/sound_manager.h"
#include "game/world/player.h"

namespace cf {

namespace {
UITrade* TradeMenu() { return UITrade::current.get(); }
MainHUD* Hud() { return MainHUD::current.get(); }
}  // namespace

void Trader::Start() {
  // A trader with an empty id is neither looked up nor stored, so it offers again each time it
  // starts.
  if (!traderId.empty() && ADataManager::GetBool(TRADED + traderId, false)) {
    Destroy(this);
    return;
  }
  _myTraderShop = Ref<TraderShop>(GetComponentInParent<TraderShop>(true));
  // With no monsters there is nothing to wish for yet, so the choice waits until one is added.
  if (PLAYER && PLAYER->dataMonster().empty()) {
    Ref<Trader> self(this);
    _addListener = PLAYER->onAddMonster.AddListener([self] {
      // A negative id means no wish yet; once a species is chosen, later additions leave it alone.
      if (self && self->_wantedMonsterId < 0) self->ChooseWantedMonster();
    });
  } else {
    ChooseWantedMonster();
  }
  if (PLAYER) {
    // A fight that starts beside the post closes the offer: accepting during
    // it would hand a walking monster to the fighting team.
    Ref<Trader> self(this);
    _modeListener = PLAYER->onGameModeChange.AddListener([self](GameMode mode) {
      if (!self || !self->_showing || (mode != GameMode::Battle && mode != GameMode::Trainer)) return;
      // Closed directly instead of through HideProposalUI, which would bring the HUD back just as
      // the fight starts and play the farewell.
      self->_showing = false;
      if (UITrade* menu = TradeMenu()) menu->Hide();
      if (self->uiTradeBubble) self->uiTradeBubble->Hide();
    });
  }
  if (!tradeMonsterPool.empty()) {
    // Every entry can be drawn, the last one included.
    const int i = Random::Range(0, static_cast<int>(tradeMonsterPool.size()));
    DisplayMonsterProposal(tradeMonsterPool[static_cast<std::size_t>(i)]);
  }
}

void Trader::OnDestroy() {
  // The listeners sit on the player, so they are taken off here; a handle of 0 means none was
  // added.
  if (PLAYER && _addListener) PLAYER->onAddMonster.RemoveListener(_addListener);
  if (PLAYER && _modeListener) PLAYER->onGameModeChange.RemoveListener(_modeListener);
  _addListener = _modeListener = 0;
  Pnj::OnDestroy();
}

void Trader::ChooseWantedMonster() {
  if (!PLAYER || PLAYER->dataMonster().empty()) return;
  const auto& list = PLAYER->dataMonster();
  // The upper bound is exclusive: three monsters give 0, 1 or 2. The draw is over monsters, not
  // species, so a species held twice has two chances.
  const int i = Random::Range(0, static_cast<int>(list.size()));
  _wantedMonsterId = list[static_cast<std::size_t>(i)].monsterID;
}

void Trader::DisplayMonsterProposal(const DataMonster& m) {
  CF_FAIL_NULL(monsterPrefab);
  // The monster stands at the shop's proposal spot, or at the trader itself when there is no shop
  // or no spot.
  Transform* at = _myTraderShop && _myTraderShop->tProposal ? _myTraderShop->tProposal.get() : transform();
  GameObject* go = Instantiate(*monsterPrefab, at);
  Monster* monster = go->GetComponent<Monster>();
  CF_FAIL_NULL(monster);
  _proposedMonster = Ref<Monster>(monster);
  monster->InitMonster(m.monsterID, m.monsterLvl, BaseMonster::MonsterState::none);
}

bool Trader::IsTradePossible() const { return PLAYER && !PLAYER->dataMonster().empty(); }

void Trader::DisplayProposalUI() {
  _showing = true;
  if (SoundManager* s = Sounds()) s->PlayEffect("TradeVoice", 1, 1);
  // The menu opens even when no trade can be made; the flag tells it so, for an empty team or a
  // trade already done.
  if (UITrade* menu = TradeMenu()) menu->DisplayUiTrade(this, IsTradePossible() && !_traded);
  if (MainHUD* hud = Hud()) hud->Hide();
  if (uiTradeBubble && RESOURCESMANAGER) {
    std::shared_ptr<Sprite> wanted =
        _wantedMonsterId >= 0 ? RESOURCESMANAGER->GetMonsterIcon(_wantedMonsterId) : nullptr;
    std::shared_ptr<Sprite> offered =
        _proposedMonster ? RESOURCESMANAGER->GetMonsterIcon(_proposedMonster->id()) : nullptr;
    uiTradeBubble->DisplayTrade(wanted, offered);
  }
}

void Trader::HideProposalUI() {
  _showing = false;
  if (UITrade* menu = TradeMenu()) menu->Hide();
  if (MainHUD* hud = Hud()) hud->Display();
  if (uiTradeBubble) uiTradeBubble->Hide();
  if (_animator) _animator->SetTrigger("Bye");
}

void Trader::OnTradeAccepted() {
  // A second tap before the component goes trades nothing more.
  if (_traded || !_proposedMonster) return;
  _traded = true;
  if (_animator) _animator->SetTrigger("Trading");
  if (MainHUD* hud = Hud()) hud->Hide();
  if (SoundManager* s = Sounds()) s->PlayEffect("TradeConfirmed", 1, Random::Range(0.9f, 1.1f));
  // Read back by Start under the same key, so both places must build it alike.
  if (!traderId.empty()) ADataManager::SetBool(TRADED + traderId, true);
  if (PLAYER) PLAYER->ExchangeMonster(_wantedMonsterId, _proposedMonster.get());
  // Runs after the exchange and undoes the HUD hiding above; it also closes the menu and bubble,
  // which must happen before the component goes.
  HideProposalUI();
  Destroy(this);
}

void Trader::OnTradeDenied() { HideProposalUI(); }

}  // namespace cf
