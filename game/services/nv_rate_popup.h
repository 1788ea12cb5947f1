#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/base/save_keys.h"

namespace cf {

class Image;
class Button;
class Sprite;

// Asks for a one-to-five star rating; a high one opens the store page, a low
// one the improvement window. Completing with a rating marks it done for good.
class NVRatePopup : public Component {
 public:
  static inline const std::string& RATE_POPUP_SHOWN = SaveKey::RATE_POPUP_SHOWN;
  static inline const std::string& RATE_POPUP_DONE = SaveKey::RATE_POPUP_DONE;

  struct StarButton {
    Ref<Image> image;
    Ref<Button> button;
  };

  Ref<GameObject> _starsWindow;
  std::vector<StarButton> _bStars;
  Ref<Button> _bStarClose;
  Ref<GameObject> _improvementWindow;
  Ref<Button> _bImprovementSubmit;
  std::shared_ptr<Sprite> _iEmptyStar, _iStar;
  int initialValue = 4;
  int minValueForRedirect = 4;
  bool showOnce = false;
  Event<bool> onComplete;

  void Awake() override;
  virtual void InitPopup(int initialValue);
  virtual void InitButtons();
  virtual void Show(int initialValue);
  virtual void SelectStar(int index, bool submit);
  virtual void Submit();
  virtual void OpenStorePage();
  void Close();

  bool GetRatePopupShown() const;
  void SetRatePopupShown(bool shown);
  bool GetRatePopupDone() const;
  void SetRatePopupDone(bool done);

  // Stars shown full (index < selected + 1), for tests and the renderer.
  int selectedStar() const { return _selected; }
  const std::string& lastOpenedUrl() const { return _lastUrl; }

 private:
  int _selected = -1;
  std::string _lastUrl;
};

}  // namespace cf
