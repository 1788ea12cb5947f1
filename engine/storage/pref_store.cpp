#include "engine/storage/pref_store.h"

#include <cstdio>
#include <cstring>

namespace cf {

PrefType TypeOf(const PrefValue& value) { return static_cast<PrefType>(static_cast<int>(value.index()) + 1); }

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
  // A write that has not reached storage yet is still what the game last said.
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (pendingEraseAll_) return std::nullopt;
  std::string error;
  undecodable_.clear();
  std::optional<PrefValue> value = Read(key, &error);
  if (!error.empty()) {
    std::string message = std::string("pref store: ") + op;
    message.append(" ").append(Quoted(key)).append(" failed: ").append(error);
    ReportError(message);
    return std::nullopt;
  }
  if (!undecodable_.empty()) {
    std::string what = std::move(undecodable_);
    undecodable_.clear();
    // Said once per key; copies of damage are not copied again.
    if (!IsAsideKey(key) && damagedKeys_.insert(key).second) {
      std::string aside = KeepAside(key);
      ReportError(
          "pref store: " + Quoted(key) + " holds a value that cannot be read (" + what + "); it reads as absent" +
          (aside.empty() ? std::string(" and could not be kept aside") : "; it is kept under " + Quoted(aside)));
    }
    return std::nullopt;
  }
  return value;
}

bool PrefStore::Mutate(const char* op, const std::string* key, bool ok, const std::string& error,
                       std::optional<PrefValue> value) {
  if (ok) {
    ++writeCount_;
    return true;
  }
  ++failedWriteCount_;
  // Kept for the next try, and read back meanwhile, so the game stays consistent.
  if (key) {
    pending_.insert_or_assign(*key, std::move(value));
  } else {
    pending_.clear();
    pendingEraseAll_ = true;
  }
  std::string message = std::string("pref store: ") + op;
  if (key) message.append(" ").append(Quoted(*key));
  message.append(" failed: ").append(error.empty() ? std::string("unknown error") : error);
  ReportError(message);
  return false;
}

void PrefStore::RetryPending() {
  // In the order the game asked: a failed erase-all came before every write kept.
  // The first retry that fails again ends this round: the store is still broken,
  // and one failed attempt per change is enough. Such a retry is not counted or
  // reported again: the write's failure already was.
  std::string error;
  if (pendingEraseAll_) {
    if (!EraseAll(&error)) return;
    ++writeCount_;
    pendingEraseAll_ = false;
  }
  while (!pending_.empty()) {
    auto it = pending_.begin();
    error.clear();
    bool ok = it->second ? Write(it->first, *it->second, &error) : Erase(it->first, &error);
    if (!ok) return;
    ++writeCount_;
    pending_.erase(it);
  }
}

bool PrefStore::IsAsideKey(const std::string& key) { return key.find(".damaged") != std::string::npos; }

std::string PrefStore::KeepAside(const std::string& key) {
  constexpr int kMaxCopies = 100;
  std::string error;
  if (!RawExists(key, &error)) return {};
  for (int n = 1; n <= kMaxCopies && error.empty(); ++n) {
    std::string aside = key + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (!RawExists(aside, &error)) {
      if (error.empty() && RawCopy(key, aside, &error)) return aside;
      break;
    }
    if (RawEqual(key, aside, &error)) return aside;  // already kept
  }
  ReportError("pref store: keeping " + Quoted(key) +
              " aside failed: " + (error.empty() ? std::string("too many copies") : error));
  return {};
}

bool PrefStore::RawExists(const std::string& key, std::string* error) { return Read(key, error).has_value(); }

bool PrefStore::RawEqual(const std::string& a, const std::string& b, std::string* error) {
  std::optional<PrefValue> va = Read(a, error), vb = Read(b, error);
  if (!va || !vb || va->index() != vb->index()) return false;
  // Floats by their bits: a kept NaN equals itself.
  if (const float* fa = std::get_if<float>(&*va)) return std::memcmp(fa, &std::get<float>(*vb), sizeof(float)) == 0;
  return *va == *vb;
}

bool PrefStore::RawCopy(const std::string& from, const std::string& to, std::string* error) {
  std::optional<PrefValue> v = Read(from, error);
  return v && Write(to, *v, error);
}

std::optional<PrefValue> PrefStore::GetValue(const std::string& key) { return ReadChecked("GetValue", key); }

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
  RetryPending();
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  if (ok) pending_.erase(key);
  return Mutate("SetInt", &key, ok, error, PrefValue(value));
}

bool PrefStore::SetFloat(const std::string& key, float value) {
  RetryPending();
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  if (ok) pending_.erase(key);
  return Mutate("SetFloat", &key, ok, error, PrefValue(value));
}

bool PrefStore::SetString(const std::string& key, const std::string& value) {
  RetryPending();
  std::string error;
  bool ok = Write(key, PrefValue(value), &error);
  if (ok) pending_.erase(key);
  return Mutate("SetString", &key, ok, error, PrefValue(value));
}

bool PrefStore::HasKey(const std::string& key) { return ReadChecked("HasKey", key).has_value(); }

bool PrefStore::DeleteKey(const std::string& key) {
  RetryPending();
  std::string error;
  bool ok = Erase(key, &error);
  if (ok) pending_.erase(key);
  return Mutate("DeleteKey", &key, ok, error);
}

bool PrefStore::DeleteAll() {
  // Whatever was still waiting is superseded.
  pending_.clear();
  pendingEraseAll_ = false;
  std::string error;
  bool ok = EraseAll(&error);
  return Mutate("DeleteAll", nullptr, ok, error);
}

bool PrefStore::Save() {
  RetryPending();
  std::string error;
  if (Flush(&error)) return true;
  ReportError("pref store: Save failed: " + error);
  return false;
}

void PrefStore::ReportError(const std::string& message) {
  ++errorCount_;
  lastError_ = message;
  if (sink_) {
    sink_(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

}  // namespace cf
