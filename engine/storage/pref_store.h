#pragma once
// The key-value preference store: int, float and string values under string keys.
// Each key holds one value of one type; reading it as another type gives the
// caller's default, as does a missing key or a value that cannot be read back.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace cf {

// Index order matches the type codes backends persist (see PrefType).
using PrefValue = std::variant<int, float, std::string>;

enum class PrefType : int { Int = 1, Float = 2, String = 3 };

PrefType TypeOf(const PrefValue& value);

class PrefStore {
 public:
  // Receives one line per failure (it always names the key). The default prints to stderr.
  using ErrorSink = std::function<void(const std::string& message)>;

  PrefStore() = default;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  virtual ~PrefStore() = default;

  int GetInt(const std::string& key, int defaultValue = 0);
  float GetFloat(const std::string& key, float defaultValue = 0.0f);
  std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

  // Setters replace whatever the key held, whatever its type. They return false
  // (and report through the error sink) when the value did not reach storage.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);

  // Whatever readable value the key holds, of any type (nullopt when none).
  std::optional<PrefValue> GetValue(const std::string& key);

  // True when the key holds a readable value of any type.
  bool HasKey(const std::string& key);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  // Flushes pending writes; a no-op for backends whose writes are durable at once.
  bool Save();

  // Copies whatever key holds, exactly as stored and of any type (even a row this
  // build cannot decode), to key + ".damaged", or ".damaged2", ... when an earlier,
  // different copy is there. Returns the key used, empty when nothing could be kept.
  // The copy is bookkeeping: it does not count in writeCount().
  std::string KeepAside(const std::string& key);
  static bool IsAsideKey(const std::string& key);

  // Successful Set/Delete/DeleteAll calls since this store was opened.
  std::uint64_t writeCount() const { return writeCount_; }
  // Set/Delete/DeleteAll calls (and retries) that did not reach storage.
  std::uint64_t failedWriteCount() const { return failedWriteCount_; }
  // Every failure reported: failed writes and reads, undecodable values.
  std::uint64_t errorCount() const { return errorCount_; }
  // Writes that failed and have not reached storage since: they are retried after
  // the next write that works, and are lost if the store never recovers.
  std::size_t pendingWriteCount() const { return pending_.size() + (pendingEraseAll_ ? 1 : 0); }
  // The most recent failure (read or write); stays until the next failure.
  const std::string& lastError() const { return lastError_; }

  void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }
  // Records and emits a failure line; also for problems outside a call (at open).
  void ReportError(const std::string& message);

 protected:
  // Backends fill *error and return nullopt/false on a storage failure. A key that
  // is missing is nullopt with *error left empty; one whose value cannot be decoded
  // is nullopt too, after the backend has called Undecodable() to say what it found.
  virtual std::optional<PrefValue> Read(const std::string& key, std::string* error) = 0;
  virtual bool Write(const std::string& key, const PrefValue& value, std::string* error) = 0;
  virtual bool Erase(const std::string& key, std::string* error) = 0;
  virtual bool EraseAll(std::string* error) = 0;
  virtual bool Flush(std::string* /*error*/) { return true; }
  // The stored form of a key, whatever it is, for keeping damaged values aside.
  // The defaults go through Read/Write, enough for stores that hold only decodable values.
  virtual bool RawExists(const std::string& key, std::string* error);
  virtual bool RawEqual(const std::string& a, const std::string& b, std::string* error);
  virtual bool RawCopy(const std::string& from, const std::string& to, std::string* error);

  // Called by a backend's Read when the key holds something it cannot decode.
  void Undecodable(std::string what) { undecodable_ = std::move(what); }

 private:
  std::optional<PrefValue> ReadChecked(const char* op, const std::string& key);
  // Counts the outcome of a mutation; key is null for DeleteAll.
  bool Mutate(const char* op, const std::string* key, bool ok, const std::string& error,
              std::optional<PrefValue> value = std::nullopt);
  void RetryPending();

  std::uint64_t writeCount_ = 0;
  std::uint64_t failedWriteCount_ = 0;
  std::uint64_t errorCount_ = 0;
  std::string lastError_;
  ErrorSink sink_;
  std::string undecodable_;
  // Keys whose damage was reported and kept aside this session.
  std::set<std::string> damagedKeys_;
  // Failed writes by key: the value to write, or nullopt for a delete. An
  // erase-all that failed runs first (it came before every write kept here).
  std::map<std::string, std::optional<PrefValue>> pending_;
  bool pendingEraseAll_ = false;
};

}  // namespace cf
