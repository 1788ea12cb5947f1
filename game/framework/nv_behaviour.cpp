/*
 * Fills the shared service slots by walking the loaded scenes when a component wakes, and gives
 * components delayed callbacks, screen scales, the on-screen keyboard and stored preferences.
 * Waiting is done in coroutines started on the component itself.
 */
#include "game/framework/nv_behaviour.h"

#include "engine/storage/player_prefs.h"

namespace cf {

bool NVBehaviour::IsInit() { return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM; }

namespace {
// Inactive objects too, in the order GetComponentInChildren looks.
void ClaimSlots(GameObject* go) {
  // An object's own components claim before those of its children, so a service nearer the root
  // wins over one below it.
  go->ForEachComponent<NVBehaviour>([](NVBehaviour* b) { b->ClaimServiceSlot(); });
  for (Transform* child : go->transform()->children()) ClaimSlots(child->gameObject());
}
}  // namespace

void NVBehaviour::Awake() {
  // Each Awake searches again until the five services are present; from then on it costs only this
  // test.
  if (IsInit()) return;
  SceneManager& sm = gameObject()->world().scenes();
  for (int i = 0; i < sm.sceneCount(); ++i) {
    for (GameObject* root : sm.GetSceneAt(i)->GetRootGameObjects()) {
      ClaimSlots(root);
      // Tested after a whole root, not after each object, so services outside the five, such as
      // NVMANAGER, still claim when they sit under the same root.
      if (IsInit()) return;
    }
  }
}

void NVBehaviour::OnApplicationQuit() { isQuitting = true; }

void NVBehaviour::OnDestroy() {
  if (!isQuitting) OnDestroyNotQuitting();
}

void NVBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  StartCoroutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
Task NVBehaviour::_InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  if (unscaleTIme)
    co_await WaitForSecondsRealtime{delay};
  else
    co_await WaitForSeconds{delay};
  if (lambda) lambda();
}

// A screen 624 pixels wide gives 0.5.
float NVBehaviour::ScreenScaleW() { return static_cast<float>(Screen::width()) / 1248.0f; }
float NVBehaviour::ScreenScaleH() { return static_cast<float>(Screen::height()) / 2688.0f; }

void NVBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                               TouchScreenKeyboard::Type keyboardType, bool autocorrection, bool multiline, bool secure,
                               bool alert, const std::string& textPlaceholder, int characterLimit) {
  _keyboardAction = std::move(action);
  TouchScreenKeyboard::Options o;
  o.text = text;
  o.type = keyboardType;
  o.autocorrection = autocorrection;
  o.multiline = multiline;
  o.secure = secure;
  o.alert = alert;
  o.placeholder = textPlaceholder;
  o.characterLimit = characterLimit;
  _keyboard = TouchScreenKeyboard::Open(o);
  // When Open gives no keyboard, nothing waits and the action is not called.
  if (_keyboard) StartCoroutine(WaitKeyboardDone());
}

Task NVBehaviour::WaitKeyboardDone() {
  while (_keyboard && _keyboard->active()) co_await NextFrame{};
  // Any end other than Done, such as a cancel, drops the text without calling the action.
  if (_keyboard && _keyboard->status() == TouchScreenKeyboard::Status::Done && _keyboardAction)
    _keyboardAction(_keyboard->text());
}

int Module::GetInt(const std::string& name, int def) { return PlayerPrefs::GetInt(name, def); }
void Module::SetInt(const std::string& name, int value) { PlayerPrefs::SetInt(name, value); }
float Module::GetFloat(const std::string& name, float def) { return PlayerPrefs::GetFloat(name, def); }
void Module::SetFloat(const std::string& name, float value) { PlayerPrefs::SetFloat(name, value); }
std::string Module::GetString(const std::string& name, const std::string& def) {
  return PlayerPrefs::GetString(name, def);
}
void Module::SetString(const std::string& name, const std::string& value) { PlayerPrefs::SetString(name, value); }

void AMenu::Display() { gameObject()->SetActive(true); }
void AMenu::Hide() { gameObject()->SetActive(false); }

}  // namespace cf
