#pragma once
// The native preference store: one SQLite file in WAL mode with synchronous=NORMAL.
// Every write is its own autocommitted statement, so it is in the database the
// moment the setter returns.
// WAL checkpoints never run inside a write: a thread of the store's own, on a
// connection of its own, copies the log back passively for every
// kCheckpointPages new pages, and once the log is copied and quiet it starts
// it afresh itself (its own small write), so the sync of the new log's header
// never falls on a game write; a game write that comes in between the copy and
// the turn puts the turn off, rather than waiting for a copy of its own. A log that back-to-back writes keep from ever
// being copied in full is finished while the game's calls wait (one call in
// several thousand writes), so it starts afresh and stays bounded. Save() (at
// pause) copies all and empties the log.
//
// What survives what: a crash of the process (kill -9, a fault) keeps every write
// whose setter returned. An operating-system crash or a power cut may roll back
// the last commits (those still only in the WAL, not yet synced), but never
// leaves the file corrupt: SQLite replays or drops the WAL as a whole on the next
// open. The game asks for no full sync (synchronous=FULL) of its own: the
// checkpoint at pause and the one closing the file at quit sync what they copy,
// so what was written before the player left survives a power cut too, and
// writes during play cost no sync on the frame.
#include <cstdint>
#include <memory>
#include <mutex>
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

  // Log pages past which the checkpoint thread is woken (SQLite's own default).
  static constexpr int kCheckpointPages = 1000;

  const std::string& path() const { return path_; }
  // Checkpoints run so far by the thread or by Save(), for tests.
  std::uint64_t checkpointCount() const;
  // Times the store's thread started the log afresh.
  std::uint64_t restartCount() const;
  // The store's calls that waited for its thread (a log started afresh under them).
  std::uint64_t heldCallCount() const;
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
  bool Flush(std::string* error) override;

 private:
  struct Checkpointer;
  // Held for each call into SQLite; a restart checkpoint closes it for a moment.
  std::unique_lock<std::mutex> Pass();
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
