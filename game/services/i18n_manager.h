#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/resources/sprite.h"
#include "game/base/save_keys.h"

namespace cf {

// The game's own texts in English and French. The current language is saved;
// NextLanguages cycles through the list and refreshes every translated text.
class I18nManager : public Component {
 public:
  static inline const std::string& LANGUAGE = SaveKey::LANGUAGE;

  int executionOrder() const override { return -14; }
  void Awake() override;

  const std::vector<std::string>& languages() const { return _languages; }
  const std::string& currentLanguage() const { return _languages[static_cast<std::size_t>(_current)]; }
  void SetLanguage(const std::string& code);
  void NextLanguages();
  // The flag picture of the current language ("Flags/" + code).
  std::shared_ptr<Sprite> GetCurrentStrite() const;
  // The text for a key in the current language; the key itself when unknown.
  std::string Translate(const std::string& key) const;
  // Raised after every language change, so texts refresh.
  Event<> onLanguageChanged;

  static std::string TranslateIn(const std::string& language, const std::string& key);

 private:
  void Switch(int index);
  // Every text of the loaded scenes showing one of our texts in `from` now shows it in `to`.
  void RetranslateTexts(const std::string& from, const std::string& to);
  std::vector<std::string> _languages{"en", "fr"};
  int _current = 0;
};

// The current text for key, in the services' language (English without services).
std::string Tr(const std::string& key);

}  // namespace cf
