#pragma once
// The browser's preference store: window.localStorage, under a key prefix.
// Values are stored as "<type code>:<text>" (1 int, 2 float, 3 string, see
// pref_codec.h); one that cannot be parsed reads as absent and is kept aside as
// it is, under the key + ".damaged". Every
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
  bool RawExists(const std::string& key, std::string* error) override;
  bool RawEqual(const std::string& a, const std::string& b, std::string* error) override;
  bool RawCopy(const std::string& from, const std::string& to, std::string* error) override;

 private:
  std::string prefix_;
};

}  // namespace cf
