#include "engine/storage/backends/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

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

// Resets a cached statement however the call leaves it.
struct StmtUse {
  sqlite3_stmt* stmt;
  ~StmtUse() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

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
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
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

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SqliteStore> {
    if (error) *error = "pref store " + path + ": " + why;
    return nullptr;
  };
  if (path.empty()) return fail("empty path");
  const bool inMemory = path == kMemoryStorePath;
  std::string why;
  if (!inMemory && (!CheckExistingFile(path, &why) || !EnsureParentFolder(path, &why))) return fail(why);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return fail("cannot open: " + message);
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
  sqlite3_extended_result_codes(db, 1);
  // Another instance of the game may hold the write lock for a moment.
  sqlite3_busy_timeout(db, 1000);

  std::string mode;
  if (!ExecText(db, "PRAGMA journal_mode=WAL", &mode)) return fail(store->DbError());
  // A read-only file keeps the mode it has; reads still work and each write fails
  // on its own, so carry on and say so.
  if (!inMemory && mode != "wal") store->ReportError("pref store " + path + ": journal mode is " + mode + ", not wal");
  if (!ExecText(db, "PRAGMA synchronous=NORMAL", nullptr) || !ExecText(db, kSchema, nullptr) ||
      !store->Prepare(&why)) {
    return fail(why.empty() ? store->DbError() : why);
  }
  if (!inMemory && mode == "wal") {
    // A log that was reset after a full checkpoint shrinks back to this size.
    ExecText(db, "PRAGMA journal_size_limit=4194304", nullptr);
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
      // Passive: copies what no reader needs, never waits for the game's writes.
      if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) ++runs;
    }
  }
};

void SqliteStore::StartCheckpointer() {
  auto c = std::make_unique<Checkpointer>();
  if (sqlite3_open_v2(path_.c_str(), &c->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // Without a second connection SQLite keeps checkpointing inside commits, as before.
    sqlite3_close_v2(c->db);
    return;
  }
  sqlite3_busy_timeout(c->db, 1000);
  Checkpointer* raw = c.get();
  c->thread = std::thread([raw] { raw->Run(); });
  checkpointer_ = std::move(c);
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &SqliteStore::OnWalCommit, this);
}

int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  Checkpointer* c = static_cast<SqliteStore*>(self)->checkpointer_.get();
  if (c && pages >= kCheckpointPages) {
    std::lock_guard<std::mutex> lock(c->m);
    c->wanted = true;
    c->cv.notify_one();
  }
  return SQLITE_OK;
}

bool SqliteStore::Flush(std::string* error) {
  if (!checkpointer_) return true;
  std::lock_guard<std::mutex> one(checkpointer_->running);
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *error = CallError(rc);
    return false;
  }
  ++checkpointer_->runs;
  return true;
}

std::uint64_t SqliteStore::checkpointCount() const { return checkpointer_ ? checkpointer_->runs.load() : 0; }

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
  StmtUse use{get_};
  int rc = BindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    *error = CallError(rc);
    return std::nullopt;
  }
  // Rows written by hand or by another version may not decode; those read as absent.
  if (sqlite3_column_type(get_, 0) != SQLITE_INTEGER) return std::nullopt;
  const bool hasInt = sqlite3_column_type(get_, 1) == SQLITE_INTEGER;
  const sqlite3_int64 ival = hasInt ? sqlite3_column_int64(get_, 1) : 0;
  switch (static_cast<PrefType>(sqlite3_column_int64(get_, 0))) {
    case PrefType::Int:
      if (hasInt && ival >= std::numeric_limits<int>::min() && ival <= std::numeric_limits<int>::max()) {
        return PrefValue(static_cast<int>(ival));
      }
      return std::nullopt;
    case PrefType::Float:
      if (hasInt && ival >= 0 && ival <= std::numeric_limits<std::uint32_t>::max()) {
        return PrefValue(BitsFloat(static_cast<std::uint32_t>(ival)));
      }
      if (!hasInt && sqlite3_column_type(get_, 2) == SQLITE_FLOAT) {
        return PrefValue(static_cast<float>(sqlite3_column_double(get_, 2)));
      }
      return std::nullopt;
    case PrefType::String:
      if (sqlite3_column_type(get_, 3) == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 3));
        return PrefValue(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(get_, 3))));
      }
      return std::nullopt;
  }
  return std::nullopt;
}

bool SqliteStore::Write(const std::string& key, const PrefValue& value, std::string* error) {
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
  StmtUse use{delAll_};
  int rc = sqlite3_step(delAll_);
  if (rc != SQLITE_DONE) {
    *error = CallError(rc);
    return false;
  }
  return true;
}

}  // namespace cf
