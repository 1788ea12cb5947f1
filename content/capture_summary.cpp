// The run's summary figures of the capture and the ads, and what the browser
// test needs to play a capture.
#include "content/session.h"
#include "engine/ui/slider.h"
#include "game/battle/battle_system.h"
#include "game/battle/wild_battle_zone.h"
#include "game/framework/nv_behaviour.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/capture_bar.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/nv_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

// The capture's and the ads' figures: attempts and catches, ads shown by
// kind, and the berries held.
void GameSession::AddCaptureSummary(Json& j) const {
  // The counts are kept per world: read this session's.
  world_->MakeCurrent();
  const CaptureCounts& c = WildBattleZone::counts();
  j["captures_tried"] = c.tried;
  j["captures_made"] = c.made;
  NVManager* nv = NVManager::instance.get();
  AdsManager* ads = nv ? nv->adsManager.get() : nullptr;
  j["ads_shown"] = Json{{"interstitial", ads ? ads->shown(AdFormat::Interstitial) : 0},
                        {"rewarded", ads ? ads->shown(AdFormat::Rewarded) : 0},
                        {"banner", ads ? ads->shown(AdFormat::Banner) : 0}};
  j["berries"] = store_ ? store_->GetInt(StoredKey(SaveKey::ITEM, ItemName::BAIE), 0) : 0;
  if (auto* house = ads ? dynamic_cast<HouseAdNetwork*>(ads->networkComponent.get()) : nullptr;
      house && house->showing())
    j["ad_showing"] = Json{{"format", ToString(house->showingFormat())}, {"reward", house->rewardEarned()}};
  // What the browser test needs to play the capture: the timing game when on,
  // and where the nearest wild monster roams.
  BattleSystem* bs = BattleSystem::Instance();
  if (auto* zone = bs ? dynamic_cast<WildBattleZone*>(bs->battleZone.get()) : nullptr; zone && zone->captureBar()) {
    CaptureBar* bar = zone->captureBar();
    j["capture"] = Json{{"aiming", zone->captureMode()},
                        {"window", bar->windowWidth()},
                        {"cursor", bar->slider() ? bar->slider()->value() : 0.0f}};
  }
  Player* p = NVBehaviour::PLAYER.get();
  if (p && p->character) {
    const Vector3 me = p->character->transform()->position();
    float best = 1e9f;
    for (BaseMonster* m : world_->FindObjectsOfType<BaseMonster>()) {
      if (m->currentState() != BaseMonster::MonsterState::Wild) continue;
      const Vector3 at = m->transform()->position();
      if (Vector3::Distance(me, at) < best) {
        best = Vector3::Distance(me, at);
        j["nearest_wild"] = Json::array({at.x, at.y, at.z});
      }
    }
  }
}

}  // namespace cf::content
