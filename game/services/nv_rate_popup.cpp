/*
 * Asks the player for a star rating and sends it one of two ways. Show opens the popup unless
 * saved flags forbid it; a star click reaches SelectStar, which either swaps to the improvement
 * window or submits and opens the store page. Submit reports true through onComplete and saves the
 * done flag, after which Show does nothing, whereas Close reports false and leaves that flag
 * unset.
 */
#include "game/services/nv_rate_popup.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/base/a_data_manager.h"
#include "game/services/nv_config.h"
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
  Ref<NVRatePopup> self(this);
  if (_bStarClose)
    _bStarClose->onClick.AddListener([self] {
      if (self) self->Close();
    });
  if (_bImprovementSubmit)
    _bImprovementSubmit->onClick.AddListener([self] {
      if (!self) return;
      self->gameObject()->SetActive(false);
      self->Submit();
    });
  for (std::size_t j = 0; j < _bStars.size(); ++j)
    if (_bStars[j].button)
      _bStars[j].button->onClick.AddListener([self, j] {
        if (self) self->SelectStar(static_cast<int>(j), true);
      });
}

void NVRatePopup::Show(int value) {
  if (GetRatePopupDone()) return;
  if (showOnce && GetRatePopupShown()) return;
  gameObject()->SetActive(true);
  // Comes after activation, because Awake resets the stars to initialValue if activation is what
  // runs it.
  InitPopup(value);
  SetRatePopupShown(true);
}

void NVRatePopup::SelectStar(int index, bool submit) {
  _selected = index;
  for (std::size_t j = 0; j < _bStars.size(); ++j) {
    Image* img = _bStars[j].image.get();
    if (!img) continue;
    // Indices start at 0: index 2 fills stars 0 to 2, so three read as full.
    bool full = static_cast<int>(j) <= index;
    if (_iStar && _iEmptyStar) img->sprite = full ? _iStar : _iEmptyStar;
    // Without pictures, a dim star reads as empty.
    img->color = full ? Color(1, 0.78f, 0.1f, 1) : Color(0.8f, 0.8f, 0.8f, 1);
  }
  if (!submit) return;
  // minValueForRedirect counts stars from 1 while index starts at 0. With a minimum of 4, index 2
  // (three stars) opens the improvement window and index 3 (four stars) goes to the store page.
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
  // The game ships in browsers and on desktops, where an app-store address
  // opens nothing: its own page, a fixed setting, stands in for the store.
  auto* nv = NVManager::instance.get();
  // A default-built config supplies the address when the services or their config are missing.
  _lastUrl = nv && nv->config ? nv->config->storePageUrl : NVConfig().storePageUrl;
  Application::OpenURL(_lastUrl);
}

bool NVRatePopup::GetRatePopupShown() const { return ADataManager::GetBool(RATE_POPUP_SHOWN, false); }
void NVRatePopup::SetRatePopupShown(bool shown) { ADataManager::SetBool(RATE_POPUP_SHOWN, shown); }
bool NVRatePopup::GetRatePopupDone() const { return ADataManager::GetBool(RATE_POPUP_DONE, false); }
void NVRatePopup::SetRatePopupDone(bool done) { ADataManager::SetBool(RATE_POPUP_DONE, done); }

}  // namespace cf
