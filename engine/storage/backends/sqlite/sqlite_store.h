#pragma once
// The native preference store: one SQLite file in WAL mode with synchronous=NORMAL.
// Every write is its own autocommitted statement, so it is in the database the
// moment the setter returns.
//
// What survives what: a crash of the process (kill -9, a fault) keeps every write
// whose setter returned. An operating-system crash or a power cut may roll back
// the last commits (those still only in the WAL, not yet synced), but never
// leaves the file corrupt: SQLite replays or drops the WAL as a whole on the next
// open. Pause and quit do not ask for a full sync either: on a phone or a desktop
// the loss is at most the last seconds of play, and a sync stalls the frame.
#include <memory>
#include <string>

#include "engine/storage/pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cf {

class SqliteStore : public PrefStore {
 public:
  // Opens or creates the store at path (":memory:" for a private in-memory database),
  // creating missing parent folders. Returns null with *error naming the path when the
  // file cannot be opened or is not a SQLite database; such a file is left untouched.
  // *notOurs (when given) tells a file that is not the game's (not a database, a
  // damaged one, a database without our table) from a place the machine will not
  // let us use. A file that can only be read opens read-only: every write fails.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string* error, bool* notOurs = nullptr);

  ~SqliteStore() override;

  const std::string& path() const { return path_; }
  // The open connection, for diagnostics and tests. Owned by the store.
  sqlite3* handle() const { return db_; }

 protected:
  std::optional<PrefValue> Read(const std::string& key, std::string* error) override;
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override;
  bool Erase(const std::string& key, std::string* error) override;
  bool EraseAll(std::string* error) override;
  bool RawExists(const std::string& key, std::string* error) override;
  bool RawEqual(const std::string& a, const std::string& b, std::string* error) override;
  bool RawCopy(const std::string& from, const std::string& to, std::string* error) override;

 private:
  SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  bool Prepare(std::string* error);
  std::string DbError() const;
  std::string CallError(int rc) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* delAll_ = nullptr;
};

}  // namespace cf
