#include "engine/storage/backends/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/math.h"
#include "engine/storage/store_path.h"

namespace cf {

namespace fs = std::filesystem;

namespace {

// Floats are kept as their exact 32-bit pattern in ival (REAL loses -0.0 and turns
// NaN into NULL); fval mirrors the value for anyone reading the file with sqlite3.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " ival INTEGER,"
    " fval REAL,"
    " sval TEXT"
    ") WITHOUT ROWID";

// 48 MB: the log past which a fresh start cuts the file back (see Open); above
// the 8000-odd pages of 4 KB that back-to-back writes reach before a turn.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=50331648";

// Resets a cached statement however the call leaves it.
struct StmtUse {
  sqlite3_stmt* stmt;
  ~StmtUse() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// An existing non-empty file must already be a SQLite database; anything else is
// refused before SQLite touches it, so a mistyped path cannot clobber a file.
bool CheckExistingFile(const std::string& path, std::string* why) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || status.type() == fs::file_type::not_found) return true;  // will be created
  if (status.type() == fs::file_type::directory) {
    *why = "is a directory";
    return false;
  }
  if (status.type() != fs::file_type::regular) {
    *why = "is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot be read";
    return false;
  }
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char header[16] = {};
  in.read(header, sizeof header);
  std::streamsize got = in.gcount();
  if (got == 0) return true;  // an empty file is an empty database
  if (got < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, kMagic, sizeof header) != 0) {
    *why = "is not a SQLite database";
    return false;
  }
  return true;
}

bool EnsureParentFolder(const std::string& path, std::string* why) {
  fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(parent, ec)) return true;
  fs::create_directories(parent, ec);
  if (ec) {
    *why = "cannot create folder " + parent.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Runs a statement that returns at most one text row (pragmas) and gives that text.
bool ExecText(sqlite3* db, const char* sql, std::string* result) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && result) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    *result = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Whether an open database is ours, asked before anything can write to it: a
// database with tables but none named prefs, or a prefs table of another shape,
// belongs to someone else. False with *why; *notOurs when it could not be read
// as a database at all (rather than the machine refusing access).
bool CheckOurs(sqlite3* db, std::string* why, bool* notOurs) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
  bool any = false, prefs = false;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      any = true;
      const unsigned char* name = sqlite3_column_text(stmt, 0);
      if (name && std::strcmp(reinterpret_cast<const char*>(name), "prefs") == 0) prefs = true;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  std::string message = rc == SQLITE_OK ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xff;
    *notOurs = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    *why = (*notOurs ? "is not a readable SQLite database: " : "cannot be read: ") + message;
    return false;
  }
  if (any && !prefs) {
    *notOurs = true;
    *why = "is a database of another program (it has no prefs table)";
    return false;
  }
  if (prefs) {
    if (sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM prefs LIMIT 0", -1, &stmt, nullptr) !=
        SQLITE_OK) {
      *notOurs = true;
      *why = "is a database of another program (its prefs table is not ours)";
      return false;
    }
    sqlite3_finalize(stmt);
  }
  // A damaged file is left as it is for whoever can mend it, like a file that is
  // not a database: writing on would only follow broken pages further. The file
  // is small, so the check costs next to nothing at start.
  std::string verdict;
  if (!ExecText(db, "PRAGMA quick_check(1)", &verdict) || verdict != "ok") {
    *notOurs = true;
    *why = "is damaged (" + (verdict.empty() ? std::string(sqlite3_errmsg(db)) : verdict) + "); it is left as it is";
    return false;
  }
  return true;
}

// An undecodable row as text for the error line: what each column holds.
std::string DescribeRow(sqlite3_stmt* stmt) {
  std::string out;
  const char* names[] = {"type", "ival", "fval", "sval"};
  for (int c = 0; c < 4; ++c) {
    if (c) out += ", ";
    out += names[c];
    // Appended piece by piece: g++ 12 at -O3 misreads "literal" + to_string(...) as an overlapping copy.
    switch (sqlite3_column_type(stmt, c)) {
      case SQLITE_NULL: out += " NULL"; break;
      case SQLITE_INTEGER: out.append(" ").append(std::to_string(sqlite3_column_int64(stmt, c))); break;
      case SQLITE_FLOAT: out.append(" ").append(std::to_string(sqlite3_column_double(stmt, c))); break;
      case SQLITE_TEXT:
        out.append(" text of ").append(std::to_string(sqlite3_column_bytes(stmt, c))).append(" bytes");
        break;
      default: out.append(" blob of ").append(std::to_string(sqlite3_column_bytes(stmt, c))).append(" bytes"); break;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string* error, bool* notOurs) {
  bool refused = false;
  if (notOurs) *notOurs = false;
  auto fail = [&](const std::string& why) -> std::unique_ptr<SqliteStore> {
    if (error) *error = "pref store " + path + ": " + why;
    if (notOurs) *notOurs = refused;
    return nullptr;
  };
  if (path.empty()) return fail("empty path");
  const bool inMemory = path == kMemoryStorePath;
  std::string why;
  if (!inMemory && !CheckExistingFile(path, &why)) {
    refused = true;
    return fail(why);
  }
  if (!inMemory && !EnsureParentFolder(path, &why)) return fail(why);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return fail("cannot open: " + message);
  }
  if (!inMemory) {
    sqlite3_busy_timeout(db, 1000);
    if (!CheckOurs(db, &why, &refused)) {
      sqlite3_close_v2(db);
      return fail(why);
    }
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
  sqlite3_extended_result_codes(db, 1);
  // Another instance of the game may hold the write lock for a moment.
  sqlite3_busy_timeout(db, 1000);

  std::string mode;
  if (!ExecText(db, "PRAGMA journal_mode=WAL", &mode)) return fail(store->DbError());
  // A read-only file keeps the mode it has; reads still work and each write fails
  // on its own (counted, shown, retried), so carry on and say so.
  if (!inMemory && sqlite3_db_readonly(db, "main") == 1)
    store->ReportError("pref store " + path + ": the file is read-only; progress is not saved");
  else if (!inMemory && mode != "wal")
    store->ReportError("pref store " + path + ": journal mode is " + mode + ", not wal");
  // A damaged page is then refused when it is read, rather than its cells being
  // followed wherever they point: the failure is reported the same every time.
  ExecText(db, "PRAGMA cell_size_check=ON", nullptr);
  if (!ExecText(db, "PRAGMA synchronous=NORMAL", nullptr) || !ExecText(db, kSchema, nullptr) || !store->Prepare(&why)) {
    return fail(why.empty() ? store->DbError() : why);
  }
  if (!inMemory && mode == "wal") {
    // A log that starts afresh is cut back to this size: above what back-to-back
    // writes reach before a turn, so the file is reused in place during play
    // (cutting and growing it again costs the disk far more than rewriting).
    // Save() at pause empties it.
    ExecText(db, kJournalSizeLimit, nullptr);
    store->StartCheckpointer();
  }
  return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

struct SqliteStore::Checkpointer {
  sqlite3* db = nullptr;
  std::mutex m;
  // Held while either side checkpoints: a second checkpointer would only get SQLITE_BUSY.
  std::mutex running;
  std::condition_variable cv;
  bool wanted = false;
  bool stop = false;
  std::atomic<std::uint64_t> runs{0};
  std::thread thread;

  void Run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [this] { return wanted || stop; });
      if (stop) return;
      wanted = false;
      lock.unlock();
      std::lock_guard<std::mutex> one(running);
      // A write that came in just before a quiet turn: try again after the next still moment.
      while (!CatchUp()) {}
    }
  }

  // Passive passes copy what no reader needs and never wait for the game's
  // writes, but writes made during a pass leave a tail behind it, and the log
  // only starts afresh once nothing is left: back to back, it never would. A
  // pass runs for every kCheckpointPages new pages (each one syncs both files,
  // and a write that meets a sync waits on the disk, so passes are not run
  // back to back); once the log is past kRestartPages the rest is copied with
  // the game's calls held at the gate: the one call that waits pays the
  // syncs, once in a few thousand back-to-back writes.
  //
  // Starting the log afresh costs a sync of its new header and, past the size
  // limit, a truncation, paid by whichever write comes first into the copied
  // log. This thread makes that write itself (Turn), so no game write ever
  // pays for it, and a held write is the only slow one of its turn. Where the
  // game's writes come far apart (play), the log is turned as soon as a pass
  // finds it copied and still, and only if no write came in since: the turn
  // then holds the gate for its own small write alone, never for a copy's
  // syncs. False when such a write came in (the caller tries again).
  bool CatchUp() {
    int log = 0, copied = 0;
    std::uint64_t seen = commits.load();
    if (Passive(&log, &copied) != SQLITE_OK) return true;
    ++runs;
    bool quiet = false;
    if (log < kRestartPages) {
      if (log < SqliteStore::kCheckpointPages) return true;
      // A pass copies the log as it stood when it began. Writes that came in
      // meanwhile are given a moment to stop; then the rest is copied.
      if (commits.load() != seen || log != copied) {
        if (!Quiet()) return true;
        seen = commits.load();
        if (Passive(&log, &copied) != SQLITE_OK || log != copied) return true;
      }
      quiet = true;
    } else if (log - copied > kShortTail) {
      // One more pass first, so that the writes wait for as short a copy as can be.
      Passive(&log, &copied);
    }
    holdWanted.store(true);
    std::lock_guard<std::mutex> held(gate);
    holdWanted.store(false);
    if (quiet && commits.load() != seen) return false;
    // Nothing writes now: a passive pass copies what is left (and syncs both files first).
    const int before = log - copied;
    if (Passive(&log, &copied) != SQLITE_OK || log != copied) return true;
    if (before > 0) ++runs;
    if (Turn()) {
      ++restarts;
      copiedPages.store(0);
    }
    return true;
  }
  // True when no write committed for a short while (false at once when stopping).
  bool Quiet() {
    const std::uint64_t seen = commits.load();
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return stop; });
    return !stop && commits.load() == seen;
  }
  int Passive(int* log, int* copied) {
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, log, copied);
    if (rc == SQLITE_OK) copiedPages.store(*copied);
    return rc;
  }
  // Whether a log of this many pages wants a pass: a log worth copying with
  // enough new pages since the last pass (a log shorter than what that pass
  // copied has started afresh since).
  bool Wants(int pages) const {
    const int copied = copiedPages.load();
    return pages >= SqliteStore::kCheckpointPages && (pages < copied || pages - copied >= SqliteStore::kCheckpointPages);
  }
  // One write on this connection into the fully copied log: SQLite starts the
  // log afresh for it. It rewrites the file's user version as it stands, so no
  // value changes. Called with the gate held, so no game write competes for
  // the write lock (which would sleep in the busy handler).
  bool Turn() {
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) != SQLITE_OK) return false;
    const int version = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int(read, 0) : 0;
    sqlite3_finalize(read);
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The game's calls pass here; the checkpointer closes it for a restart and
  // goes first (a back-to-back writer would take it straight back otherwise).
  std::unique_lock<std::mutex> Pass() {
    bool waited = false;
    while (holdWanted.load()) {
      waited = true;
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(gate, std::try_to_lock);
    if (!lock.owns_lock()) {
      waited = true;
      lock.lock();
    }
    if (waited) ++heldCalls;
    return lock;
  }
  static constexpr int kShortTail = 32;
  static constexpr int kRestartPages = 8 * SqliteStore::kCheckpointPages;
  std::atomic<int> copiedPages{0};
  std::atomic<std::uint64_t> commits{0};
  std::mutex gate;
  std::atomic<bool> holdWanted{false};
  std::atomic<std::uint64_t> restarts{0};
  std::atomic<std::uint64_t> heldCalls{0};
};

void SqliteStore::StartCheckpointer() {
  auto c = std::make_unique<Checkpointer>();
  if (sqlite3_open_v2(path_.c_str(), &c->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // Without a second connection SQLite keeps checkpointing inside commits, as before.
    sqlite3_close_v2(c->db);
    return;
  }
  sqlite3_busy_timeout(c->db, 1000);
  // The log's first write after a fresh start is this connection's (Turn).
  ExecText(c->db, kJournalSizeLimit, nullptr);
  // A connection opens the log only when it first reads; until then its
  // checkpoints do nothing at all.
  ExecText(c->db, "SELECT count(*) FROM prefs WHERE 0", nullptr);
  Checkpointer* raw = c.get();
  c->thread = std::thread([raw] { raw->Run(); });
  checkpointer_ = std::move(c);
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &SqliteStore::OnWalCommit, this);
}

int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  Checkpointer* c = static_cast<SqliteStore*>(self)->checkpointer_.get();
  if (c) ++c->commits;
  if (c && c->Wants(pages)) {
    std::lock_guard<std::mutex> lock(c->m);
    c->wanted = true;
    c->cv.notify_one();
  }
  return SQLITE_OK;
}

bool SqliteStore::Flush(std::string* error) {
  if (!checkpointer_) return true;
  std::lock_guard<std::mutex> one(checkpointer_->running);
  // At pause nothing else is writing: copy everything and empty the log file.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *error = CallError(rc);
    return false;
  }
  ++checkpointer_->runs;
  checkpointer_->copiedPages.store(0);
  return true;
}

std::unique_lock<std::mutex> SqliteStore::Pass() {
  return checkpointer_ ? checkpointer_->Pass() : std::unique_lock<std::mutex>();
}

std::uint64_t SqliteStore::checkpointCount() const { return checkpointer_ ? checkpointer_->runs.load() : 0; }
std::uint64_t SqliteStore::restartCount() const { return checkpointer_ ? checkpointer_->restarts.load() : 0; }
std::uint64_t SqliteStore::heldCallCount() const { return checkpointer_ ? checkpointer_->heldCalls.load() : 0; }

SqliteStore::~SqliteStore() {
  if (checkpointer_) {
    {
      std::lock_guard<std::mutex> lock(checkpointer_->m);
      checkpointer_->stop = true;
    }
    checkpointer_->cv.notify_one();
    checkpointer_->thread.join();
    sqlite3_close_v2(checkpointer_->db);
    sqlite3_wal_hook(db_, nullptr, nullptr);
  }
  for (sqlite3_stmt* stmt : {get_, put_, del_, delAll_}) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

std::string SqliteStore::DbError() const { return sqlite3_errmsg(db_); }

std::string SqliteStore::CallError(int rc) const {
  // Bind failures leave the connection's message alone, so name the code itself.
  const bool current = sqlite3_extended_errcode(db_) == rc || sqlite3_errcode(db_) == rc;
  std::string message = current ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return message + " (" + path_ + ")";
}

bool SqliteStore::Prepare(std::string* error) {
  struct Entry {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Entry entries[] = {
      {&get_, "SELECT type, ival, fval, sval FROM prefs WHERE key = ?1"},
      {&put_, "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&del_, "DELETE FROM prefs WHERE key = ?1"},
      {&delAll_, "DELETE FROM prefs"},
  };
  for (const Entry& e : entries) {
    if (sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr) != SQLITE_OK) {
      *error = DbError();
      return false;
    }
  }
  return true;
}

std::optional<PrefValue> SqliteStore::Read(const std::string& key, std::string* error) {
  auto gate = Pass();
  StmtUse use{get_};
  int rc = BindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    *error = CallError(rc);
    return std::nullopt;
  }
  // Rows written by hand or by another version may not decode; those read as
  // absent, and the store keeps them aside before anything overwrites them.
  auto undecodable = [&]() -> std::optional<PrefValue> {
    Undecodable(DescribeRow(get_));
    return std::nullopt;
  };
  if (sqlite3_column_type(get_, 0) != SQLITE_INTEGER) return undecodable();
  const bool hasInt = sqlite3_column_type(get_, 1) == SQLITE_INTEGER;
  const sqlite3_int64 ival = hasInt ? sqlite3_column_int64(get_, 1) : 0;
  switch (static_cast<PrefType>(sqlite3_column_int64(get_, 0))) {
    case PrefType::Int:
      if (hasInt && ival >= std::numeric_limits<int>::min() && ival <= std::numeric_limits<int>::max()) {
        return PrefValue(static_cast<int>(ival));
      }
      return undecodable();
    case PrefType::Float:
      if (hasInt && ival >= 0 && ival <= std::numeric_limits<std::uint32_t>::max()) {
        return PrefValue(BitsFloat(static_cast<std::uint32_t>(ival)));
      }
      if (!hasInt && sqlite3_column_type(get_, 2) == SQLITE_FLOAT) {
        return PrefValue(static_cast<float>(sqlite3_column_double(get_, 2)));
      }
      return undecodable();
    case PrefType::String:
      if (sqlite3_column_type(get_, 3) == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 3));
        return PrefValue(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(get_, 3))));
      }
      return undecodable();
  }
  return undecodable();
}

bool SqliteStore::Write(const std::string& key, const PrefValue& value, std::string* error) {
  auto gate = Pass();
  StmtUse use{put_};
  int rc = BindText(put_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 2, static_cast<int>(TypeOf(value)));
  if (rc == SQLITE_OK) {
    if (const int* i = std::get_if<int>(&value)) {
      rc = sqlite3_bind_int64(put_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      rc = sqlite3_bind_int64(put_, 3, FloatBits(*f));
      if (rc == SQLITE_OK) rc = sqlite3_bind_double(put_, 4, static_cast<double>(*f));
    } else {
      rc = BindText(put_, 5, std::get<std::string>(value));
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(put_);
  if (rc != SQLITE_DONE) {
    *error = CallError(rc);
    return false;
  }
  return true;
}

bool SqliteStore::Erase(const std::string& key, std::string* error) {
  auto gate = Pass();
  StmtUse use{del_};
  int rc = BindText(del_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(del_);
  if (rc != SQLITE_DONE) {
    *error = CallError(rc);
    return false;
  }
  return true;
}

bool SqliteStore::EraseAll(std::string* error) {
  auto gate = Pass();
  StmtUse use{delAll_};
  int rc = sqlite3_step(delAll_);
  if (rc != SQLITE_DONE) {
    *error = CallError(rc);
    return false;
  }
  return true;
}

namespace {
// Runs a one-off statement over text parameters; *row tells whether it gave a row.
int RunOnce(sqlite3* db, const char* sql, std::initializer_list<const std::string*> params, bool* row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  int index = 1;
  for (const std::string* p : params)
    if (rc == SQLITE_OK) rc = BindText(stmt, index++, *p);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (row) *row = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW) rc = SQLITE_DONE;
  sqlite3_finalize(stmt);
  return rc;
}
}  // namespace

bool SqliteStore::RawExists(const std::string& key, std::string* error) {
  auto gate = Pass();
  bool row = false;
  int rc = RunOnce(db_, "SELECT 1 FROM prefs WHERE key = ?1", {&key}, &row);
  if (rc != SQLITE_DONE) *error = CallError(rc);
  return row;
}

bool SqliteStore::RawEqual(const std::string& a, const std::string& b, std::string* error) {
  auto gate = Pass();
  bool row = false;
  int rc = RunOnce(db_,
                   "SELECT 1 FROM prefs x, prefs y WHERE x.key = ?1 AND y.key = ?2 AND x.type IS y.type AND "
                   "x.ival IS y.ival AND x.fval IS y.fval AND x.sval IS y.sval",
                   {&a, &b}, &row);
  if (rc != SQLITE_DONE) *error = CallError(rc);
  return row;
}

bool SqliteStore::RawCopy(const std::string& from, const std::string& to, std::string* error) {
  auto gate = Pass();
  // The row as it is, whatever its columns hold.
  int rc = RunOnce(db_,
                   "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) "
                   "SELECT ?2, type, ival, fval, sval FROM prefs WHERE key = ?1",
                   {&from, &to}, nullptr);
  if (rc != SQLITE_DONE) {
    *error = CallError(rc);
    return false;
  }
  return true;
}

}  // namespace cf
