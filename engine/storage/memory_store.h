#pragma once
// A preference store that lives only as long as the process: for tests and as the
// fallback when no persistent store is available.
#include <map>

#include "engine/storage/pref_store.h"

namespace cf {

class MemoryStore : public PrefStore {
 public:
  std::size_t size() const { return values_.size(); }

 protected:
  std::optional<PrefValue> Read(const std::string& key, std::string* error) override;
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override;
  bool Erase(const std::string& key, std::string* error) override;
  bool EraseAll(std::string* error) override;

 private:
  std::map<std::string, PrefValue> values_;
};

}  // namespace cf
