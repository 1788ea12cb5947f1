/*
 * Runs the settings panel, from which switches exist to what a press does. Awake registers the
 * component and hides what the configuration or the platform rules out; Start then decides on the
 * language button, the group panel and the click actions, so it relies on the visibility Awake has
 * set. A switch press toggles the saved flag in the data manager, lets the sound or vibration
 * manager react where needed, then calls UpdateIHM, which reads the flags back and tints the
 * buttons.
 */
#include "game/services/setting_manager.h"

#include "engine/core/screen.h"
#include "engine/core/world_slot.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/base/version.h"
#include "game/services/ads_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"

namespace cf {

namespace {
NVDataManager* Flags() {
  NVManager* nv = NVManager::instance.get();
  return nv ? nv->dataManager.get() : nullptr;
}
const NVConfig* Config() {
  NVManager* nv = NVManager::instance.get();
  return nv && nv->config ? nv->config.get() : nullptr;
}
bool Active(const Button* b) { return b && b->gameObject()->activeSelf(); }
}  // namespace

void SettingManager::SetVibrationAvailable(bool available) { PerWorld<Haptics>().available = available; }
bool SettingManager::VibrationAvailable() { return PerWorld<Haptics>().available; }

void SettingManager::UpdateCanvasScaler() {
  CF_FAIL_NULL(content);
  // The comparison is strict, so a square screen takes the portrait value: 1920 by 1080 gives
  // 0.69, 1080 by 1080 gives 0.
  if (auto* scaler = content->GetComponentInChildren<CanvasScaler>(true))
    scaler->matchWidthOrHeight = Screen::width() > Screen::height() ? 0.69f : 0.0f;
}

void SettingManager::Awake() {
  UpdateCanvasScaler();
  if (NVManager::instance) NVManager::instance->settingManager = Ref<SettingManager>(this);
  const NVConfig* cfg = Config();
  // Used when no configuration is loaded. cfg may point at this local, so it must not be kept past
  // the call.
  const NVConfig defaults;
  if (!cfg) cfg = &defaults;
  if (bSoundEffect) bSoundEffect->gameObject()->SetActive(cfg->SoundEffect);
  if (bSoundMusic) bSoundMusic->gameObject()->SetActive(cfg->SoundMusic);
  if (bVibration) bVibration->gameObject()->SetActive(cfg->Vibration && VibrationAvailable());
  // Hidden until Start, which shows it when the language manager offers more than one language.
  if (bLang) bLang->gameObject()->SetActive(false);
  // No A/B sample exists in our publisher layer, so nothing follows the versions.
  if (tVersion) tVersion->text = std::string("v") + game::Version() + "  sdk" + NVManager::SDK_VERSION;
  if (bVersion) {
    Ref<SettingManager> self(this);
    bVersion->onClick.AddListener([self] {
      if (self) self->OnVersionClick();
    });
  }
}

void SettingManager::OnVersionClick() {
  const float now = Time::time();
  // The first click is compared with -1000, so it does not count as a double. Clicks at 5.0 and
  // 5.2 are 0.2 apart, under 0.3, and open the debugger; as each click is recorded below, another
  // at 5.4 opens it again.
  if (now - _versionLastClick < VERSION_DOUBLE_CLICK) {
    Debug::Log("[Settings] mediation debugger");
    if (openMediationDebugger) openMediationDebugger();
  }
  _versionLastClick = now;
}

void SettingManager::ShowFlag() {
  NVManager* nv = NVManager::instance.get();
  if (!bLang || !nv || !nv->i18nManager) return;
  Image* flag = nullptr;
  if (Transform* icon = bLang->transform()->Find("Icon")) flag = icon->GetComponent<Image>();
  if (!flag) flag = bLang->image();
  if (flag) flag->sprite = nv->i18nManager->GetCurrentStrite();
}

void SettingManager::Start() {
  NVManager* nv = NVManager::instance.get();
  I18nManager* i18n = nv ? nv->i18nManager.get() : nullptr;
  Ref<SettingManager> self(this);
  if (bLang && i18n && i18n->languages().size() > 1) {
    bLang->gameObject()->SetActive(true);
    ShowFlag();
    bLang->onClick.AddListener([self] {
      NVManager* n = NVManager::instance.get();
      if (!self || !n || !n->i18nManager) return;
      n->i18nManager->NextLanguages();
      self->ShowFlag();
    });
  }
  // Must follow the language button's choice above: the group shows when at least one of the four
  // buttons is switched on, and hides otherwise.
  if (panelBts)
    panelBts->SetActive(Active(bSoundEffect.get()) || Active(bSoundMusic.get()) || Active(bVibration.get()) ||
                        Active(bLang.get()));

  auto close = [self] {
    if (self) self->Close();
  };
  if (bClose) bClose->onClick.AddListener(close);
  if (bCloseBlackBG) bCloseBlackBG->onClick.AddListener(close);
  if (bDataPrivacy)
    bDataPrivacy->onClick.AddListener([] {
      NVManager* n = NVManager::instance.get();
      if (n && n->adsManager) n->adsManager->DisplayGDPR();
    });
  if (bSoundEffect)
    bSoundEffect->onClick.AddListener([self] {
      if (NVDataManager* f = Flags()) f->ToggleSoundEffect();
      if (self) self->UpdateIHM();
    });
  if (bSoundMusic)
    bSoundMusic->onClick.AddListener([self] {
      if (NVDataManager* f = Flags()) f->ToggleSoundMusic();
      // Runs after the toggle because it reads the new flag to pause or resume the track.
      if (SoundManager* s = Sounds()) s->CheckStartStopMusic();
      if (self) self->UpdateIHM();
    });
  if (bVibration)
    bVibration->onClick.AddListener([self] {
      if (NVDataManager* f = Flags()) f->ToggleVibration();
      NVManager* n = NVManager::instance.get();
      // Checks the flag just toggled, so switching vibration on can be felt while switching it off
      // stays still.
      if (n && n->vibrationManager) n->vibrationManager->LightImpact(0.03f, "");
      if (self) self->UpdateIHM();
    });
  UpdateIHM();
}

void SettingManager::Tint(Button* b, bool on, Text* label) {
  if (!b) return;
  if (Image* img = b->image()) img->color = on ? COLOR_ON : COLOR_OFF;
  if (label) label->text = Tr(on ? "on" : "off");
}

void SettingManager::UpdateIHM() {
  NVDataManager* f = Flags();
  CF_FAIL_NULL(f);
  const NVConfig* cfg = Config();
  const NVConfig defaults;
  if (!cfg) cfg = &defaults;
  // A switch the configuration leaves out is skipped, as Awake has hidden its button.
  if (cfg->SoundEffect) Tint(bSoundEffect.get(), f->GetSoundEffect(), tSoundEffect.get());
  if (cfg->SoundMusic) Tint(bSoundMusic.get(), f->GetSoundMusic(), tSoundMusic.get());
  if (cfg->Vibration) Tint(bVibration.get(), f->GetVibration(), tVibration.get());
}

void SettingManager::Show() {
  if (content) content->SetActive(true);
  // Brings tints and labels in line with flags that changed while the panel was closed.
  UpdateIHM();
}

void SettingManager::Close() {
  if (content) content->SetActive(false);
}

}  // namespace cf
