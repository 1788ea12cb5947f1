#pragma once
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/json.h"
#include "engine/storage/player_prefs.h"

namespace cf {

// The versioned facade over the preference store: every logical key is stored
// as _prefix + key + _version ("MONSTERS" -> "MONSTERS1"), and booleans and
// JSON records are layered over the store's ints and strings.
class ADataManager {
 public:
  // Fixed for the game: every save ever written uses them, so they never change.
  static inline const std::string _prefix;
  static inline const int _version = 1;

  static std::string GetKey(const std::string& key) { return _prefix + key + std::to_string(_version); }
  static bool HasKey(const std::string& key) { return PlayerPrefs::HasKey(GetKey(key)); }
  static void DeleteKey(const std::string& key) { PlayerPrefs::DeleteKey(GetKey(key)); }
  // Clears the whole store only when forced.
  static void DeleteAll(bool forceDeletion) {
    if (forceDeletion) PlayerPrefs::DeleteAll();
  }
  static void ForceSave() { PlayerPrefs::Save(); }

  // A value of another type than asked (a damaged or hand-edited store) reads as
  // the default and is kept aside like damaged JSON.
  static int GetInt(const std::string& key, int defaultValue) { return Typed<int>(GetKey(key), defaultValue); }
  static void SetInt(const std::string& key, int value) { PlayerPrefs::SetInt(GetKey(key), value); }
  // True exactly when the stored integer is 1.
  static bool GetBool(const std::string& key, bool defaultValue) {
    return Typed<int>(GetKey(key), defaultValue ? 1 : 0) == 1;
  }
  static void SetBool(const std::string& key, bool value) { PlayerPrefs::SetInt(GetKey(key), value ? 1 : 0); }
  static float GetFloat(const std::string& key, float defaultValue) { return Typed<float>(GetKey(key), defaultValue); }
  static void SetFloat(const std::string& key, float value) { PlayerPrefs::SetFloat(GetKey(key), value); }
  static std::string GetString(const std::string& key, const std::string& value) {
    return Typed<std::string>(GetKey(key), value);
  }
  static void SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(GetKey(key), value);
  }

  // Reads a JSON record. nullopt when the text is JSON null, or when it does not
  // parse as T: a damaged value reads as absent, is logged with its key, and is
  // copied aside (see KeepDamaged) before anything can overwrite it. An absent
  // key parses defaultText instead.
  template <typename T>
  static std::optional<T> GetObject(const std::string& key, const std::string& defaultText) {
    std::string storeKey = GetKey(key);
    std::optional<PrefValue> stored = PlayerPrefs::Backend()->GetValue(storeKey);
    const std::string* text = stored ? std::get_if<std::string>(&*stored) : &defaultText;
    // A number where a record belongs is as damaged as broken JSON.
    auto json = text ? ParseJson(*text) : std::nullopt;
    if (json && json->is_null()) return std::nullopt;
    if (json) {
      try {
        return json->template get<T>();
      } catch (const std::exception&) {}
    }
    if (stored) KeepDamaged(storeKey);
    return std::nullopt;
  }
  template <typename T>
  static void SetObject(const std::string& key, const T& value) {
    PlayerPrefs::SetString(GetKey(key), DumpJson(Json(value)));
  }

  // Copies an unreadable stored value, as it is and whatever its type, to
  // storeKey + ".damaged" (or ".damaged2", ... when an earlier, different copy is
  // there) and logs it. Returns the key used (empty when it could not be kept).
  static std::string KeepDamaged(const std::string& storeKey);

 private:
  template <typename T>
  static T Typed(const std::string& storeKey, const T& defaultValue) {
    std::optional<PrefValue> v = PlayerPrefs::Backend()->GetValue(storeKey);
    if (!v) return defaultValue;
    if (T* typed = std::get_if<T>(&*v)) return std::move(*typed);
    KeepDamaged(storeKey);
    return defaultValue;
  }
};

}  // namespace cf
