#pragma once
#include <optional>
#include <string>

#include "content/bot/autoplay_bot.h"

namespace cf::content {

// A newcomer's hand: about a second to react to a hurt team monster, potions
// that land up to a body's width off, no boosts, and never an advertisement
// (the bot taps no reward button in any style).
BotStyle NoviceStyle();

// The style named on the command line ("expert" or "novice"); nothing for
// another name.
std::optional<BotStyle> BotStyleNamed(const std::string& name);

}  // namespace cf::content
