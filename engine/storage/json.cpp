#include "engine/storage/json.h"

#include <algorithm>

namespace cf {

std::string DumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

namespace {
// How deep arrays and objects nest, outside strings; stops counting past limit.
// Walked without recursion, so any input depth is safe to measure.
int NestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}')
      --depth;
  }
  return deepest;
}
}  // namespace

std::optional<Json> ParseJson(const std::string& text) {
  // The parser stops at a NUL as if the text ended there: JSON never holds a raw
  // NUL, so text with one (and whatever follows) is damage, not a shorter value.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // Copying or printing a value recurses once per level; nothing of ours nests deep.
  if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) return std::nullopt;
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace cf
