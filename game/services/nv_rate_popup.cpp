#include "game/services/nv_rate_popup.h"

#include "game/framework/a_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

void NVRatePopup::Awake() {
  InitPopup(-1);
  InitButtons();
}

void NVRatePopup::InitPopup(int value) {
  if (_starsWindow) _starsWindow->SetActive(true);
  if (_improvementWindow) _improvementWindow->SetActive(false);
  if (value < 0) value = initialValue;
  SelectStar(value, false);
}

void NVRatePopup::InitButtons() {
  // Button wiring is added with the UI layer (see the UI binding in the main scene).
}

void NVRatePopup::Show(int value) {
  if (GetRatePopupDone()) return;
  if (showOnce && GetRatePopupShown()) return;
  gameObject()->SetActive(true);
  InitPopup(value);
  SetRatePopupShown(true);
}

void NVRatePopup::SelectStar(int index, bool submit) {
  _selected = index;
  if (!submit) return;
  if (index < minValueForRedirect - 1) {
    if (_improvementWindow) _improvementWindow->SetActive(true);
    if (_starsWindow) _starsWindow->SetActive(false);
  } else {
    Submit();
    gameObject()->SetActive(false);
    OpenStorePage();
  }
}

void NVRatePopup::Submit() {
  if (_starsWindow) _starsWindow->SetActive(false);
  onComplete.Invoke(true);
  SetRatePopupDone(true);
}

void NVRatePopup::Close() {
  gameObject()->SetActive(false);
  onComplete.Invoke(false);
}

void NVRatePopup::OpenStorePage() {
  auto* nv = NVManager::instance.get();
  std::string id = nv && nv->config ? nv->config->applicationId : "";
  _lastUrl = "market://details?id=" + id;
  Application::OpenURL(_lastUrl);
}

bool NVRatePopup::GetRatePopupShown() const { return ADataManager::GetBool(RATE_POPUP_SHOWN, false); }
void NVRatePopup::SetRatePopupShown(bool shown) { ADataManager::SetBool(RATE_POPUP_SHOWN, shown); }
bool NVRatePopup::GetRatePopupDone() const { return ADataManager::GetBool(RATE_POPUP_DONE, false); }
void NVRatePopup::SetRatePopupDone(bool done) { ADataManager::SetBool(RATE_POPUP_DONE, done); }

}  // namespace cf
