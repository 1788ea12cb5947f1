/*
 * Lists the stored keys one per line, grouped by how the state hash reads them, each followed by a
 * tab and its value kind.
 */
#include "content/command_line.h"
#include "content/session.h"
#include "game/base/save_keys.h"

namespace cf::content {

std::string SaveKeyList() {
  std::string out;
  using H = SavedKey::InHash;
  for (H shown : {H::TextAndNumber, H::Number, H::No})
    for (const std::string& key : GameSession::StateKeys(shown)) {
      const SavedKey* k = FindSavedKey(key);
      // A key that FindSavedKey doesn't find is listed as a number.
      const bool text = k && k->value == SavedKey::Value::Text;
      out += key + (text ? "\ttext\n" : "\tnumber\n");
    }
  return out;
}

}  // namespace cf::content
