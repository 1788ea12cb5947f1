#include "engine/storage/pref_store.h"

#include <cstdio>

namespace cf {

PrefType TypeOf(const PrefValue& value) {
  return static_cast<PrefType>(static_cast<int>(value.index()) + 1);
}

namespace {
// Keys may hold anything; quote them so the log line shows where they start and end.
std::string Quoted(const std::string& key) {
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted.append(1, '"').append(key).append(1, '"');
  return quoted;
}
}  // namespace

std::optional<PrefValue> PrefStore::ReadChecked(const char* op, const std::string& key) {
  std::string error;
  std::optional<PrefValue> value = Read(key, &error);
  if (!error.empty()) {
    std::string message = std::string("pref store: ") + op;
    message.append(" ").append(Quoted(key)).append(" failed: ").append(error);
    ReportError(message);
    return std::nullopt;
  }
  return value;
}

bool PrefStore::Mutate(const char* op, const std::string* key, bool ok, const std::string& error) {
  if (ok) {
    ++writeCount_;
    return true;
  }
  ++failedWriteCount_;
  std::string message = std::string("pref store: ") + op;
  if (key) message.append(" ").append(Quoted(*key));
  message.append(" failed: ").append(error.empty() ? std::string("unknown error") : error);
  ReportError(message);
  return false;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) {
  std::optional<PrefValue> v = ReadChecked("GetInt", key);
  if (v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
  return defaultValue;
}

float PrefStore::GetFloat(const std::string& key, float defaultValue) {
  std::optional<PrefValue> v = ReadChecked("GetFloat", key);
  if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
  return defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) {
  std::optional<PrefValue> v = ReadChecked("GetString", key);
  if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(std::move(*v));
  return defaultValue;
}

bool PrefStore::SetInt(const std::string& key, int value) {
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  return Mutate("SetInt", &key, ok, error);
}

bool PrefStore::SetFloat(const std::string& key, float value) {
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  return Mutate("SetFloat", &key, ok, error);
}

bool PrefStore::SetString(const std::string& key, const std::string& value) {
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  return Mutate("SetString", &key, ok, error);
}

bool PrefStore::HasKey(const std::string& key) { return ReadChecked("HasKey", key).has_value(); }

bool PrefStore::DeleteKey(const std::string& key) {
  std::string error;
  bool ok = Erase(key, &error);
  return Mutate("DeleteKey", &key, ok, error);
}

bool PrefStore::DeleteAll() {
  std::string error;
  bool ok = EraseAll(&error);
  return Mutate("DeleteAll", nullptr, ok, error);
}

bool PrefStore::Save() {
  std::string error;
  if (Flush(&error)) return true;
  ReportError("pref store: Save failed: " + error);
  return false;
}

void PrefStore::ReportError(const std::string& message) {
  lastError_ = message;
  if (sink_) {
    sink_(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

}  // namespace cf
