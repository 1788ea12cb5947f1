#pragma once
// The browser's preference store: window.localStorage, under a key prefix.
// Values are stored as "<type code>:<text>" (1 int, 2 float, 3 string), so a
// value of another type or one that cannot be parsed reads as absent. Every
// write is in localStorage when the setter returns. A write the browser
// refuses (quota full, storage disabled) fails with the browser's message;
// whatever was stored before stays. Failures also show in the page's error
// line unless an error sink is set.
#include <string>

#include "engine/storage/pref_store.h"

namespace cf {

class LocalStorageStore : public PrefStore {
 public:
  explicit LocalStorageStore(std::string prefix = "critterfield.");
  // Whether the page can use localStorage at all (private modes may refuse it).
  static bool Available(std::string* error = nullptr);
  const std::string& prefix() const { return prefix_; }

 protected:
  std::optional<PrefValue> Read(const std::string& key, std::string* error) override;
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override;
  bool Erase(const std::string& key, std::string* error) override;
  bool EraseAll(std::string* error) override;

 private:
  std::string prefix_;
};

// "1:42", "2:0.5", "3:text": the stored form of a value, and back (nullopt when unreadable).
std::string EncodePrefValue(const PrefValue& v);
std::optional<PrefValue> DecodePrefValue(const std::string& text);

}  // namespace cf
