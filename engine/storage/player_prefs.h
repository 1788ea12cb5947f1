#pragma once
// Static access to the current world's preference store: each world (each
// run) has its own. Until a backend is set (and after SetBackend(nullptr))
// calls go to a MemoryStore of that world, so early or test code never finds
// the store missing. Main thread only (the current world is per thread).
#include <memory>
#include <string>

#include "engine/storage/pref_store.h"

namespace cf {

class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  static void SetBackend(std::shared_ptr<PrefStore> store);
  // Never null. Returned by value so a store swapped mid-call stays alive until the call ends.
  static std::shared_ptr<PrefStore> Backend();

  static int GetInt(const std::string& key, int defaultValue = 0) { return Backend()->GetInt(key, defaultValue); }
  static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
    return Backend()->GetFloat(key, defaultValue);
  }
  static std::string GetString(const std::string& key, const std::string& defaultValue = std::string()) {
    return Backend()->GetString(key, defaultValue);
  }
  static bool SetInt(const std::string& key, int value) { return Backend()->SetInt(key, value); }
  static bool SetFloat(const std::string& key, float value) { return Backend()->SetFloat(key, value); }
  static bool SetString(const std::string& key, const std::string& value) { return Backend()->SetString(key, value); }
  static bool HasKey(const std::string& key) { return Backend()->HasKey(key); }
  static bool DeleteKey(const std::string& key) { return Backend()->DeleteKey(key); }
  static bool DeleteAll() { return Backend()->DeleteAll(); }
  static bool Save() { return Backend()->Save(); }
};

}  // namespace cf
