/*
 * Turns a style name into bot settings: "expert" is the plain BotStyle defaults, and the match is
 * exact, so "Expert" gives nothing.
 */
#include "content/bot/novice_bot.h"

namespace cf::content {

BotStyle NoviceStyle() {
  BotStyle s;
  s.name = "novice";
  s.reactionFrames = 60;
  s.aimError = 0.6f;
  s.aimTolerance = 0.4f;
  s.boosts = false;
  return s;
}

std::optional<BotStyle> BotStyleNamed(const std::string& name) {
  if (name == "expert") return BotStyle{};
  if (name == "novice") return NoviceStyle();
  return std::nullopt;
}

}  // namespace cf::content
