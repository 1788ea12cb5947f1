/*
 * Keeps preference values in a map for the life of the object, where an absent key is simply not
 * found. The unsaved variant refuses each change instead, leaving the base class to hold it as
 * pending and answer reads from there.
 */
#include "engine/storage/memory_store.h"

namespace cf {

std::optional<PrefValue> MemoryStore::Read(const std::string& key, std::string*) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::Write(const std::string& key, const PrefValue& value, std::string*) {
  values_.insert_or_assign(key, value);
  return true;
}

bool MemoryStore::Erase(const std::string& key, std::string*) {
  values_.erase(key);
  return true;
}

bool MemoryStore::EraseAll(std::string*) {
  values_.clear();
  return true;
}

// The map stays untouched; returning false is what makes Mutate keep the value.
bool UnsavedStore::Write(const std::string&, const PrefValue&, std::string* error) {
  *error = "not saved: " + reason_;
  return false;
}

bool UnsavedStore::Erase(const std::string&, std::string* error) {
  *error = "not saved: " + reason_;
  return false;
}

bool UnsavedStore::EraseAll(std::string* error) {
  *error = "not saved: " + reason_;
  return false;
}

}  // namespace cf
