#pragma once
// The native preference store: one SQLite file in WAL mode with synchronous=NORMAL.
// Every write is its own autocommitted statement, so it is in the database the
// moment the setter returns, and a crash after that keeps it.
// WAL checkpoints never run inside a write: a thread of the store's own, on a
// connection of its own, copies the log back once it passes kCheckpointPages,
// and Save() (at pause) checkpoints at once.
#include <cstdint>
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
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string* error);

  ~SqliteStore() override;

  // Log pages past which the checkpoint thread is woken (SQLite's own default).
  static constexpr int kCheckpointPages = 1000;

  const std::string& path() const { return path_; }
  // Checkpoints run so far by the thread or by Save(), for tests.
  std::uint64_t checkpointCount() const;
  // The open connection, for diagnostics and tests. Owned by the store.
  sqlite3* handle() const { return db_; }

 protected:
  std::optional<PrefValue> Read(const std::string& key, std::string* error) override;
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override;
  bool Erase(const std::string& key, std::string* error) override;
  bool EraseAll(std::string* error) override;
  bool Flush(std::string* error) override;

 private:
  struct Checkpointer;
  void StartCheckpointer();
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

  SqliteStore(sqlite3* db, std::string path);
  bool Prepare(std::string* error);
  std::string DbError() const;
  std::string CallError(int rc) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* delAll_ = nullptr;
  std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace cf
