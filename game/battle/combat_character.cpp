/*
 * Lets the player aim and throw potions during a fight. The battle menu calls SetPrediction
 * through its hooks, which arms a potion; joystick gestures then move the aim through Prediction,
 * and the end of the gesture calls EndPrediction, which hands the potion to the PotionLaunch
 * coroutine. _isReadyToLaunch opens the gesture path between arming and throwing or cancelling.
 * _armed holds a potion only until it is thrown, while currentPotion goes on naming it afterwards.
 */
#include "game/battle/combat_character.h"

#include "engine/render/trail_renderer.h"
#include "game/battle/menu_battle.h"
#include "game/battle/potion.h"
#include "game/framework/a_game.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "game/world/ui_joystick.h"

namespace cf {

void CombatCharacter::Awake() {
  _line = Ref<LineRenderer>(GetComponent<LineRenderer>());
  NVBehaviour::Awake();
  // The avatar cannot look for this layer's class: it is told.
  if (Character* avatar = GetComponent<Character>()) avatar->SetCombatCharacter(Ref<CombatCharacter>(this));
  if (UiJoystick::current) {
    _joystick = UiJoystick::current;
    Ref<CombatCharacter> self(this);
    // Registered here only, since a second AddListener would handle each gesture twice;
    // ConnectMenu merely overwrites its hooks and can safely run again from Start.
    _gestureListener = _joystick->onClick.AddListener([self](GestureRecognizer& g, GestureRecognizerState s) {
      if (CombatCharacter* c = self.get()) c->OnGesture(g, s);
    });
  }
  ConnectMenu();
}

void CombatCharacter::Start() { ConnectMenu(); }

void CombatCharacter::OnDestroy() {
  if (_joystick) _joystick->onClick.RemoveListener(_gestureListener);
  NVBehaviour::OnDestroy();
}

void CombatCharacter::ConnectMenu() {
  if (!MenuBattle::current) return;
  Ref<CombatCharacter> self(this);
  PotionThrowerHooks& hooks = MenuBattle::current->potionThrower;
  hooks.SetPrediction = [self](TypeEffect effect, bool isBig) {
    if (CombatCharacter* c = self.get()) c->SetPrediction(effect, isBig);
  };
  hooks.ResetPred = [self] {
    if (CombatCharacter* c = self.get()) c->ResetPred();
  };
}

void CombatCharacter::OnGesture(GestureRecognizer& gesture, GestureRecognizerState state) {
  if (!AGAME || AGAME->state() != AGame::States::Playing) return;
  if (!PLAYER || PLAYER->currentGameMode() != GameMode::Battle) return;
  if (!_isReadyToLaunch) return;
  switch (state) {
    case GestureRecognizerState::Executing: {
      // Screen pixels to reference pixels, then to world units: a
      // frame-time factor would make a slow frame fling the aim.
      const float scale = ScreenScaleW();
      // With a scale of 2, a drag of 600 screen pixels is 300 reference pixels and moves the aim
      // 300 * 0.13 / 60 = 0.65 units. A scale of 0 gives no movement instead of a division by
      // zero.
      const float perPixel = scale > 0 ? AIM_PER_REF_PIXEL / scale : 0.0f;
      Prediction(transform()->position(), Vector3(gesture.DeltaX(), 0, gesture.DeltaY()) * perPixel);
      break;
    } break;
    case GestureRecognizerState::Ended: EndPrediction(); break;
    default: break;
  }
}

void CombatCharacter::SetPrediction(TypeEffect effect, bool isBig) {
  // One armed potion at a time: a second press replaces the first.
  if (GameObject* old = _armed.get()) Destroy(old);
  if (_line) _line->SetEnabled(true);
  if (_predictionView) _predictionView->SetActive(true);
  _isReadyToLaunch = true;
  const Vector3 from = transform()->position();
  // For an avatar at the origin the aim starts at (0, 0, 2), the marker at (0, 0.5, 2), and the
  // line ends at (0, 0, 1.4).
  _posPrediction = from + Vector3(0, 0, AIM_START);
  Prediction(from, Vector3::zero());
  // Both references are emptied before the checks below, so a failed arming leaves no earlier
  // potion for EndPrediction to throw.
  currentPotion.reset();
  _armed.reset();
  CF_FAIL_NULL(_potion);
  GameObject* potion = Instantiate(*_potion, from, Quaternion::identity());
  CF_FAIL_NULL(potion);
  if (auto* p = potion->GetComponent<Potion>()) p->SetEffect(effect, isBig);
  potion->transform()->SetLocalScale(Vector3::one() * ARMED_SCALE);
  currentPotion = Ref<GameObject>(potion);
  _armed = currentPotion;
}

void CombatCharacter::Prediction(Vector3 startPos, Vector3 addPos) {
  _posPrediction = _posPrediction + addPos;
  if (_predictionView) _predictionView->transform()->SetPosition(_posPrediction + Vector3(0, MARKER_HEIGHT, 0));
  if (LineRenderer* line = _line.get()) {
    line->SetPositionCount(2);
    line->SetPosition(0, startPos);
    line->SetPosition(1, _posPrediction - Vector3(0, 0, LINE_SHORT));
  }
}

void CombatCharacter::EndPrediction() {
  _isReadyToLaunch = false;
  if (_line) _line->SetEnabled(false);
  if (_predictionView) _predictionView->SetActive(false);
  // From here the potion counts as thrown: arming another one or cancelling no longer destroys it
  // through _armed.
  _armed.reset();
  GameObject* potion = currentPotion.get();
  if (!potion) return;
  potion->transform()->SetLocalScale(Vector3::one() * THROWN_SCALE);
  // The coroutine gets its own Ref, so arming the next potion, which replaces currentPotion, does
  // not disturb this flight.
  StartCoroutine(PotionLaunch(currentPotion));
}

Task CombatCharacter::PotionLaunch(Ref<GameObject> potion) {
  float t = 0;
  const Vector3 start = transform()->position();
  const Vector3 end = _posPrediction;
  const Vector3 toEnd = end - start;
  const float distance = toEnd.magnitude();
  // Aiming at the avatar's own position gives a zero direction, so the potion goes straight up and
  // down instead of dividing by zero.
  const Vector3 d = distance <= 0.00001f ? Vector3::zero() : toEnd / distance;
  const Vector3 top = start + d * (distance * 0.5f) + Vector3(0, ARC_HEIGHT, 0);
  while (true) {
    GameObject* go = potion.get();
    if (!go) co_return;
    // Tested before t advances: the frame that reaches 1 still draws the potion at the aim point,
    // and the burst comes on the next pass.
    if (t >= 1) {
      if (auto* p = go->GetComponent<Potion>()) p->ExplodePotion();
      co_return;
    }
    t += Time::deltaTime();
    const float s = Mathf::Clamp01(t);
    const Vector3 p0 = transform()->position();
    // Two nested Lerps make the quadratic curve. With the avatar still at the origin and the aim
    // at (0, 0, 4), top is (0, 2, 2) and s = 0.5 gives (0, 1, 2): the potion rises to half of
    // ARC_HEIGHT, because top is a control point and not a point on the path.
    go->transform()->SetPosition(Vector3::Lerp(Vector3::Lerp(p0, top, s), Vector3::Lerp(top, end, s), s));
    co_await EndOfFrame{};
  }
}

void CombatCharacter::ResetPred() {
  _isReadyToLaunch = false;
  if (_line) _line->SetEnabled(false);
  if (_predictionView) _predictionView->SetActive(false);
  if (AGAME)
    for (Potion* p : AGAME->gameObject()->GetComponentsInChildren<Potion>()) Destroy(p->gameObject());
  // An armed potion waits at the scene root, out of the search above.
  if (GameObject* armed = _armed.get()) Destroy(armed);
  _armed.reset();
}

}  // namespace cf
