/*
 * Runs the species list and the detail view that slides in over it. The buttons are built on the
 * first display and kept; later displays only refresh them, and those for species in the player's
 * history are revealed and made clickable. Showing a species slides the list out to the left and
 * the view in from the right, and _isViewMonsterUi tells OnBack whether to reverse that or close
 * the menu.
 */
#include "game/monsters/menu_monster_dex.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/framework/screen_layout.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/button_monster_dex.h"
#include "game/monsters/view_monster_ui.h"
#include "game/world/player.h"

namespace cf {

float MenuMonsterDex::Width() const {
  return static_cast<float>(CAM && CAM->nvCamera ? CAM->nvCamera->pixelWidth() : Screen::width());
}

void MenuMonsterDex::Awake() {
  NVBehaviour::Awake();
  Ref<MenuMonsterDex> self(this);
  if (bBack)
    bBack->onClick.AddListener([self] {
      if (self) self->OnBack();
    });
}

void MenuMonsterDex::Display() {
  AMenu::Display();
  if (_stock) _stock->SetActive(true);
  Ref<MenuMonsterDex> self(this);
  InvokeCallback(0.1f, [self] {
    if (self && self->_scrollBar) self->_scrollBar->SetValue(1);
  });
  InitMenu();
  SlideMenuIn(transform(), 0.8f);
}

void MenuMonsterDex::InitMenu() {
  const int n = RESOURCESMANAGER ? RESOURCESMANAGER->numberMonster : 0;
  // If the template or the group is not set, the list stays empty and the next display tries
  // again.
  if (_buttons.empty()) {
    if (!_prefButtonMonsterDex || !_group) return;
    for (int id = 0; id < n; ++id) {
      GameObject* go = Instantiate(*_prefButtonMonsterDex, _group->transform());
      if (go) go->name = "Species" + std::to_string(id);
      // A failed button still takes its place as null, because Refresh uses the species id as the
      // index.
      _buttons.emplace_back(go ? go->GetComponent<ButtonMonsterDex>() : nullptr);
      Refresh(id);
    }
    return;
  }
  // Also needed for the clicks: Hide removed the listeners, and Refresh sets them again.
  for (int id = 0; id < static_cast<int>(_buttons.size()); ++id) Refresh(id);
}

void MenuMonsterDex::Refresh(int id) {
  ButtonMonsterDex* b = _buttons[static_cast<std::size_t>(id)].get();
  if (!b) return;
  b->InitImage(id);
  // Without a player the history is empty, so no species is revealed.
  const auto& history = PLAYER ? PLAYER->dataHistoriqueMonster() : std::vector<int>();
  if (std::find(history.begin(), history.end(), id) == history.end()) return;
  b->Discover(true);
  b->SetButton(GetButtonAction());
}

void MenuMonsterDex::Hide() {
  for (const Ref<ButtonMonsterDex>& b : _buttons)
    if (b && b->button) b->button->onClick.RemoveAllListeners();
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Free);
  Ref<MenuMonsterDex> self(this);
  // The list and the view are switched off only when the slide ends, so they stay visible while
  // moving out.
  SlideMenuOut(transform(), 0.8f).OnComplete([self] {
    if (!self) return;
    if (self->_stock) self->_stock->SetActive(false);
    if (self->_viewMonsterUI) self->_viewMonsterUI->Hide();
    self->_isViewMonsterUi = false;
    self->AMenu::Hide();
  });
}

std::function<void()> MenuMonsterDex::GetButtonAction() {
  Ref<MenuMonsterDex> self(this);
  return [self] {
    MenuMonsterDex* m = self.get();
    if (!m || !m->_viewMonsterUI) return;
    m->_isViewMonsterUi = true;
    ViewMonsterUI* view = m->_viewMonsterUI.get();
    view->Display();
    // Halved as whole pixels: a width of 1081 gives 540. The view starts at x 1621 and moves to
    // 540, while the list goes to -540.
    const float w = m->Width(), half = static_cast<float>(static_cast<int>(w) / 2);
    // Stops a slide still running from OnBack, whose end would hide the view that was just opened.
    DOKill(view->transform());
    Vector3 p = view->transform()->position();
    view->transform()->SetPosition(Vector3(w + half, p.y, p.z));
    if (m->_stock) {
      DOKill(m->_stock->transform());
      DOMoveX(m->_stock->transform(), -half, 0.6f);
    }
    DOMoveX(view->transform(), half, 0.6f);
  };
}

void MenuMonsterDex::OnBack() {
  if (!_isViewMonsterUi) {
    Hide();
    return;
  }
  _isViewMonsterUi = false;
  const float w = Width(), half = static_cast<float>(static_cast<int>(w) / 2);
  if (_stock) {
    DOKill(_stock->transform());
    DOMoveX(_stock->transform(), half, 0.6f);
  }
  if (ViewMonsterUI* view = _viewMonsterUI.get()) {
    DOKill(view->transform());
    Ref<ViewMonsterUI> v(view);
    // Hidden only after it has left the screen. If the view is opened again first,
    // GetButtonAction's action kills this tween.
    DOMoveX(view->transform(), w + half, 0.6f).OnComplete([v] {
      if (v) v->Hide();
    });
  }
}

}  // namespace cf
