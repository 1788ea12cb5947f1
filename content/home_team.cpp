// The home screen's word on who comes along: the partner's name right after
// the pick, the walking team's icons for a player coming back.
#include "content/content.h"
#include "content/species.h"
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/flow/menu_home.h"

namespace cf::content {

void BuildHomeTeam(MenuHome* home) {
  using namespace kit;
  CF_FAIL_NULL(home);
  MenuHome::speciesName = [](int id) -> std::string {
    const auto& all = Species();
    return id >= 0 && id < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(id)].name : "";
  };
  Text* label = Label("Team", home->transform(), "", 72, {1100, 130}, {0.5f, 0.32f}, {}, kInk);
  label->raycastTarget = false;
  label->resizeTextForBestFit = true;
  label->gameObject()->SetActive(false);
  home->teamLabel = Ref<Text>(label);
  for (int i = 0; i < 3; ++i) {
    Image* icon = ui::CreateImage("TeamIcon" + std::to_string(i), home->transform(), {260, 260});
    Place(RectTransform::Of(icon->gameObject()), {0.5f, 0.45f}, {260, 260}, {(i - 1) * 300.0f, 0});
    icon->raycastTarget = false;
    icon->gameObject()->SetActive(false);
    home->teamIcons.emplace_back(icon);
  }
}

}  // namespace cf::content
