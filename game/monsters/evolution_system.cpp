/*
 * Changes and saves the player's record first, then plays a chain of timed callbacks and tweens
 * that only affects spawned models, effects and sounds. Each step starts the next, and both
 * launches finish in EndSequence, which shows the menu and later calls Hide. The steps hold
 * weak-checked references and give up when the screen is gone. _running counts launches until Hide
 * sets it back to 0.
 */
#include "game/monsters/evolution_system.h"

#include "engine/core/world_slot.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tweens.h"
#include "game/monsters/stage.h"
#include "game/world/main_hud.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/color_changer.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "game/services/sound_manager.h"
#include "game/monsters/collection_stats.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
void Play(const char* sound) {
  if (SoundManager* s = Sounds()) s->PlayEffect(sound);
}
// Points into the player's own list, not at a copy, so a launch edits the roster through it. No
// player and no match both give null, and the launches treat them alike.
DataMonster* FirstRecord(int id) {
  Player* p = NVBehaviour::PLAYER.get();
  CF_FAIL_NULL(p, nullptr);
  for (DataMonster& d : p->dataMonster())
    if (d.monsterID == id) return &d;
  return nullptr;
}
}  // namespace

void EvolutionSystem::Display() {
  AMenu::Display();
  if (_stage) _stage->SetActive(true);
  if (_menuInventory) _menuInventory->Hide();
  stage::SpinPivot(_pivotCam.get());
}

void EvolutionSystem::Hide() {
  stage::ClearSpawn(_spawnMonster.get());
  if (_pivotCam) DOKill(_pivotCam->transform());
  if (_fxEvolution) _fxEvolution->Stop();
  // Sets the count to 0 whatever it was, rather than taking one launch off.
  _running = 0;
  if (_stage) _stage->SetActive(false);
  AMenu::Hide();
}

GameObject* EvolutionSystem::SpawnModel(int id) {
  // Without a manager, a template or a spawn point the result is null, and both launches carry on
  // without that model.
  PrefabRef model = RESOURCESMANAGER ? RESOURCESMANAGER->GetMonster(id) : nullptr;
  if (!model || !_spawnMonster) return nullptr;
  return Instantiate(*model, _spawnMonster->transform());
}

void EvolutionSystem::Cry(int id) {
  if (SoundManager* s = Sounds()) s->PlayEffect("Monster" + std::to_string(id), 1, Random::Range(1.0f, 1.2f));
}

void EvolutionSystem::HideMainHUD() {
  if (MainHUD::current) MainHUD::current->Hide();
}

void EvolutionSystem::NothingToEvolve(int id) {
  Debug::LogWarning("[EvolutionSystem] no monster of species " + std::to_string(id) + " to evolve");
  // A sequence already playing still needs the stage and will bring the menu back itself, so only
  // an idle screen is closed here.
  if (_running > 0) return;
  if (_menuInventory) _menuInventory->Display();
  Hide();
}

// The menu comes back now, and the stage clears 0.8 s later.
void EvolutionSystem::EndSequence() {
  if (_menuInventory) _menuInventory->Display();
  Ref<EvolutionSystem> self(this);
  InvokeCallback(0.8f, [self] {
    if (self) self->Hide();
  });
}

void EvolutionSystem::LaunchEvolution(int currentID, int nextID) {
  DataMonster* record = FirstRecord(currentID);
  if (!record) {
    NothingToEvolve(currentID);
    return;
  }
  HideMainHUD();
  // Not checked again: FirstRecord could only find a record through this player.
  Player* p = PLAYER.get();
  p->dataHistoriqueMonster().push_back(nextID);
  // Only the species changes; level, experience and the super-evolved flag stay with the record.
  record->monsterID = nextID;
  // Saved before anything moves: a game closed during the cinematic keeps it.
  p->SaveMonster();
  ++CollectionStats::Current().evolutions;
  // Counted after the early return, so a launch that found no monster never raises it.
  ++_running;

  GameObject* oldForm = SpawnModel(currentID);
  GameObject* newForm = SpawnModel(nextID);
  if (_fxEvolution) _fxEvolution->Play();
  // Kept before the scale is set to zero, because the final tween needs the model's full size to
  // grow back to.
  const Vector3 newScale = newForm ? newForm->transform()->localScale() : Vector3::one();
  if (newForm) newForm->transform()->SetLocalScale(Vector3::zero());
  Cry(currentID);

  Ref<EvolutionSystem> self(this);
  Ref<GameObject> oldRef(oldForm), newRef(newForm);
  // Times from the launch: 1.5 s the pulses start, 4.5 s the explosion (six passes of 0.5 s), 5.5
  // s the success effect, 7.5 s the cry and the menu, 8.3 s Hide.
  InvokeCallback(1.5f, [self, oldRef, newRef, newScale, nextID] {
    if (!self) return;
    Play("EvolutionMoment");
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    if (GameObject* o = oldRef.get()) {
      if (auto* cc = o->GetComponentInChildren<ColorChanger>()) cc->ChangeColorRec(grey, 0.5f, 3.0f);
      Ref<GameObject> shrink(o);
      // An even number of yoyo passes ends where it began, so the old form is back at full size
      // before it shrinks away, while the new one grows.
      DOScale(o->transform(), 0.2f, 0.5f).SetLoops(6, LoopType::Yoyo).OnComplete([shrink] {
        if (shrink) DOScale(shrink->transform(), 0.0f, 1.0f);
      });
    }
    GameObject* n = newRef.get();
    if (!n) {
      // No model for the new form: the sequence still ends on time.
      self->InvokeCallback(6.0f, [self] {
        if (!self) return;
        if (self->_fxEvolution) self->_fxEvolution->Stop();
        self->EndSequence();
      });
      return;
    }
    // Grey at once, while its scale is still zero, so its own colour does not show early. The 3 s
    // hold matches the six pulses, and the colour returns as the growth begins.
    if (auto* cc = n->GetComponentInChildren<ColorChanger>()) cc->ChangeColorRec(grey, 0.0f, 3.0f);
    // Pulses between 0 and 0.5 and ends at 0, from where it grows to newScale.
    DOScale(n->transform(), 0.5f, 0.5f).SetLoops(6, LoopType::Yoyo).OnComplete([self, newRef, newScale, nextID] {
      if (!self || !newRef) return;
      Play("ExplosionEvolution");
      if (self->_fxEvolution) self->_fxEvolution->Stop();
      DOScale(newRef->transform(), newScale, 1.0f).OnComplete([self, nextID] {
        if (!self) return;
        if (self->_fxDone) self->_fxDone->Play();
        Play("EvolutionSuccess");
        self->InvokeCallback(2.0f, [self, nextID] {
          if (!self) return;
          self->Cry(nextID);
          self->EndSequence();
        });
      });
    });
  });
}

void EvolutionSystem::LaunchSuperEvolve(int monId) {
  DataMonster* record = FirstRecord(monId);
  if (!record) {
    NothingToEvolve(monId);
    return;
  }
  HideMainHUD();
  Player* p = PLAYER.get();
  GameObject* model = SpawnModel(monId);
  Monster* follower = nullptr;
  // When the monster is out with the avatar, the change goes through that object; the record is
  // written here only if no follower of this species is found.
  if (Character* c = p->character.get())
    for (const Ref<Monster>& m : c->allyMonster())
      if (m && m->id() == monId) {
        follower = m.get();
        break;
      }
  if (follower)
    follower->SetIsSuperEvolve(true);
  else
    record->isSuperEvolve = true;
  p->SaveMonster();
  ++CollectionStats::Current().evolutions;
  ++_running;

  if (_fxEvolution) _fxEvolution->Play();
  ColorChanger* cc = model ? model->GetComponentInChildren<ColorChanger>() : nullptr;
  if (cc) cc->ChangeColorRec(Color(1, 1, 1, 1), 1.0f, 2.5f);
  Play("EvolutionMoment");

  Ref<EvolutionSystem> self(this);
  Ref<GameObject> modelRef(model);
  // Times from the launch: 2.5 s the explosion, 4.5 s the success effect and the extra parts, 7 s
  // the cry and the menu, 7.8 s Hide.
  InvokeCallback(2.5f, [self, modelRef, monId] {
    if (!self) return;
    Play("ExplosionEvolution");
    if (modelRef)
      if (auto* c = modelRef->GetComponentInChildren<ColorChanger>()) c->ChangeColorRec(Color(1, 1, 1, 1), 0.0f, 2.5f);
    self->InvokeCallback(2.0f, [self, modelRef, monId] {
      if (!self) return;
      if (self->_fxDone) self->_fxDone->Play();
      Play("EvolutionSuccess");
      if (modelRef)
        if (auto* stat = modelRef->GetComponentInChildren<MonsterStat>(true))
          for (const Ref<GameObject>& part : stat->seElements)
            if (part) part->SetActive(true);
      if (self->_fxEvolution) self->_fxEvolution->Stop();
      self->InvokeCallback(2.5f, [self, monId] {
        if (!self) return;
        self->Cry(monId);
        self->EndSequence();
      });
    });
  });
}

}  // namespace cf
