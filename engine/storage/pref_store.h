#pragma once
// The key-value preference store: int, float and string values under string keys.
// Each key holds one value of one type; reading it as another type gives the
// caller's default, as does a missing key or a value that cannot be read back.
#include <cstdint>
#include <functional>
#include <optional>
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

  // True when the key holds a readable value of any type.
  bool HasKey(const std::string& key);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  // Flushes pending writes; a no-op for backends whose writes are durable at once.
  bool Save();

  // Successful Set/Delete/DeleteAll calls since this store was opened.
  std::uint64_t writeCount() const { return writeCount_; }
  // Set/Delete/DeleteAll calls that did not reach storage.
  std::uint64_t failedWriteCount() const { return failedWriteCount_; }
  // The most recent failure (read or write); stays until the next failure.
  const std::string& lastError() const { return lastError_; }

  void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }

 protected:
  // Backends fill *error and return nullopt/false on a storage failure. A key that
  // is missing or whose value cannot be decoded is nullopt with *error left empty.
  virtual std::optional<PrefValue> Read(const std::string& key, std::string* error) = 0;
  virtual bool Write(const std::string& key, const PrefValue& value, std::string* error) = 0;
  virtual bool Erase(const std::string& key, std::string* error) = 0;
  virtual bool EraseAll(std::string* error) = 0;
  virtual bool Flush(std::string* /*error*/) { return true; }

  // Records and emits a failure line; also used by backends for problems outside a call.
  void ReportError(const std::string& message);

 private:
  std::optional<PrefValue> ReadChecked(const char* op, const std::string& key);
  // Counts the outcome of a mutation; key is null for DeleteAll.
  bool Mutate(const char* op, const std::string* key, bool ok, const std::string& error);

  std::uint64_t writeCount_ = 0;
  std::uint64_t failedWriteCount_ = 0;
  std::string lastError_;
  ErrorSink sink_;
};

}  // namespace cf
