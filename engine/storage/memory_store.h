#pragma once
// A preference store that lives only as long as the process: for tests and as the
// fallback when no persistent store is available.
#include <map>
#include <string>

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

// What the game gets when its save file cannot be opened for a reason of the
// machine (a read-only folder, a full disk): it plays on, nothing reaches
// storage, and every write fails with the reason, so the failure is counted,
// shown and the run ends non-zero. Reads give back what the game wrote.
class UnsavedStore : public MemoryStore {
 public:
  explicit UnsavedStore(std::string reason) : reason_(std::move(reason)) {}

 protected:
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override;
  bool Erase(const std::string& key, std::string* error) override;
  bool EraseAll(std::string* error) override;

 private:
  std::string reason_;
};

}  // namespace cf
