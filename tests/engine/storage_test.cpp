// The preference store: one behaviour table run against every backend, then the
// SQLite file's durability and failure handling, the static facade, save-record
// JSON and where the store lives.
#include <gtest/gtest.h>

#include <chrono>

#include <thread>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/json.h"
#include "engine/storage/memory_store.h"
#include "engine/core/world.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/pref_codec.h"
#include "engine/storage/pref_store.h"
#include "engine/storage/store_path.h"
#include "engine/storage/store_reads.h"
#if defined(CF_HAVE_SQLITE)
#include <sqlite3.h>

#include "engine/storage/backends/sqlite/sqlite_store.h"
#endif

namespace cf {
namespace {

namespace fs = std::filesystem;

// Copies the four bytes of the float rather than casting through a pointer, which would break the
// aliasing rules. Comparing the results tells -0.0f from 0.0f and lets a NaN equal itself, neither
// of which == on floats can do.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Builds "prefix<n>" (appending, which also sidesteps a GCC 12 -Wrestrict false alarm).
std::string Numbered(std::string prefix, std::size_t n) { return prefix.append(std::to_string(n)); }

// Owns one fresh directory for the life of the object and removes it with everything inside. A
// store opened in it must be closed first, so declare the TempDir before the store that uses it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "cf_store_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // On failure path_ stays empty. That is what ok() reports and what keeps the destructor from
    // removing anything.
    if (made) path_ = made;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Only builds the path and creates nothing. The name may contain slashes, which the tests for
  // missing folders rely on.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

// A file that can't be opened reads as an empty string, so a comparison with non-empty expected
// bytes also catches a missing file.
[[maybe_unused]] std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so the file afterwards holds exactly these bytes and no tail of an older,
// longer content.
[[maybe_unused]] void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Picks the setter from the alternative the variant holds; exactly one of the three branches runs.
// The ASSERT returns from this helper only, so after a failed write the calling test is marked
// failed but keeps going.
void Put(PrefStore& store, const std::string& key, const PrefValue& value) {
  bool ok = false;
  if (const int* i = std::get_if<int>(&value)) ok = store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) ok = store.SetFloat(key, *f);
  if (const std::string* s = std::get_if<std::string>(&value)) ok = store.SetString(key, *s);
  ASSERT_TRUE(ok) << "writing " << key << ": " << store.lastError();
}

// Reads the key as one type with two different defaults: if both come back, the
// store answered "absent" for that type; otherwise it returned a stored value.
std::optional<PrefValue> Probe(PrefStore& store, const std::string& key, PrefType type) {
  switch (type) {
    case PrefType::Int: {
      // One default would be ambiguous, since the stored value could equal it. A stored -101 reads
      // as -101 both times, so b is not 202 and the key counts as present; only an absent key
      // gives -101 and then 202.
      int a = store.GetInt(key, -101), b = store.GetInt(key, 202);
      if (a == -101 && b == 202) return std::nullopt;
      return PrefValue(a);
    }
    case PrefType::Float: {
      float a = store.GetFloat(key, -101.5f), b = store.GetFloat(key, 202.5f);
      if (Bits(a) == Bits(-101.5f) && Bits(b) == Bits(202.5f)) return std::nullopt;
      return PrefValue(a);
    }
    case PrefType::String: {
      std::string a = store.GetString(key, "<default a>"), b = store.GetString(key, "<default b>");
      if (a == "<default a>" && b == "<default b>") return std::nullopt;
      return PrefValue(a);
    }
  }
  // Reached only for a type value outside the three enumerators.
  return std::nullopt;
}

// Equality that tells -0.0 from 0.0 and matches NaN payloads.
bool SameValue(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
  // Two absent values are equal, and an absent one never equals a stored one. After this line both
  // can be dereferenced.
  if (!a || !b) return !a && !b;
  // Int 7 and float 7.0f must not match. The check also guarantees that std::get<float>(*b) below
  // finds a float whenever a holds one.
  if (a->index() != b->index()) return false;
  if (const float* fa = std::get_if<float>(&*a)) return Bits(*fa) == Bits(std::get<float>(*b));
  return *a == *b;
}

// Text for failure messages. Floats are shown as bits so that NaNs and signed zeros can be told
// apart, and strings only by length because some test values run to 100000 characters.
std::string Describe(const std::optional<PrefValue>& v) {
  if (!v) return "absent";
  if (const int* i = std::get_if<int>(&*v)) return std::string("int ").append(std::to_string(*i));
  if (const float* f = std::get_if<float>(&*v)) return std::string("float bits ").append(std::to_string(Bits(*f)));
  return Numbered("string, bytes: ", std::get<std::string>(*v).size());
}

// Tests loop over this to read one key as every type, which shows both that the right type answers
// and that the other two stay absent.
constexpr PrefType kAllTypes[] = {PrefType::Int, PrefType::Float, PrefType::String};

// ---------------------------------------------------------------------------
// One behaviour table, every backend.

struct MemoryMaker {
  std::shared_ptr<PrefStore> Make() { return std::make_shared<MemoryStore>(); }
};
#if defined(CF_HAVE_SQLITE)
// Each maker offers the same Make(), which is all the typed fixture needs to run the whole table
// against another backend. To add a backend, write a maker, list it in StoreMakers and name it in
// MakerNames.
struct SqliteMemoryMaker {
  std::shared_ptr<PrefStore> Make() {
    std::string error;
    std::shared_ptr<PrefStore> s = SqliteStore::Open(kMemoryStorePath, &error);
    // A failed open is reported here together with the store's own message, and the null pointer
    // then stops the test in SetUp.
    EXPECT_TRUE(s) << error;
    return s;
  }
};
struct SqliteFileMaker {
  // Held by the maker and not by Make(), because the folder has to outlive the store that is
  // returned.
  TempDir dir;
  std::shared_ptr<PrefStore> Make() {
    std::string error;
    std::shared_ptr<PrefStore> s = SqliteStore::Open(dir.File("prefs.db"), &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
};
using StoreMakers = ::testing::Types<MemoryMaker, SqliteMemoryMaker, SqliteFileMaker>;
#else
using StoreMakers = ::testing::Types<MemoryMaker>;
#endif

// Gives the typed suites readable names in the test output instead of bare index numbers. The
// index argument is not needed because the type alone decides the name.
struct MakerNames {
  template <class T>
  static std::string GetName(int) {
    if (std::is_same_v<T, MemoryMaker>) return "Memory";
#if defined(CF_HAVE_SQLITE)
    if (std::is_same_v<T, SqliteMemoryMaker>) return "SqliteMemory";
    if (std::is_same_v<T, SqliteFileMaker>) return "SqliteFile";
#endif
    return "Unknown";
  }
};

template <class Maker>
class PrefStoreBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new store for each test, so counters start at zero and no key carries over. The fatal
    // assert matters: it skips the test body, which would otherwise dereference null through
    // store().
    store_ = maker_.Make();
    ASSERT_TRUE(store_);
    // The sink captures this fixture and collects messages, so a test that passes its own checks
    // still fails in TearDown if the store complained along the way.
    store_->setErrorSink([this](const std::string& m) { errors_.push_back(m); });
  }
  void TearDown() override {
    // Nothing in this table is a failure; a reported error here is a fault.
    for (const std::string& e : errors_) ADD_FAILURE() << "unexpected store error: " << e;
  }

  PrefStore& store() { return *store_; }

  // Declared before store_, so it is destroyed after it: the SQLite file is closed before the
  // maker's temporary folder is removed.
  Maker maker_;
  std::shared_ptr<PrefStore> store_;
  std::vector<std::string> errors_;
};

TYPED_TEST_SUITE(PrefStoreBehaviour, StoreMakers, MakerNames);

// One real key is written first so that the lookups run against a store that isn't empty. The near
// misses differ from it only in case or a trailing space, and two different int defaults rule out
// a store that returns a fixed value.
TYPED_TEST(PrefStoreBehaviour, MissingKeyGivesTheCallersDefault) {
  PrefStore& s = this->store();
  Put(s, "present", PrefValue(5));
  for (const char* key : {"absent", "", "PRESENT", "present "}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(s.HasKey(key));
    EXPECT_EQ(s.GetInt(key, 42), 42);
    EXPECT_EQ(s.GetInt(key, -7), -7);
    // Without a default argument the getters fall back to zero, 0.0f and the empty string.
    EXPECT_EQ(s.GetInt(key), 0);
    EXPECT_EQ(s.GetFloat(key, 2.5f), 2.5f);
    EXPECT_EQ(s.GetFloat(key), 0.0f);
    EXPECT_EQ(s.GetString(key, "Player"), "Player");
    EXPECT_EQ(s.GetString(key), "");
  }
}

// Covers the edges of each type: int limits, signed zero, the smallest denormal, infinities, NaN,
// the neighbour of 1.0f, an embedded NUL, multi-byte text and a long string. A backend that stores
// floats as decimal text or strings as C strings would lose some of these.
TYPED_TEST(PrefStoreBehaviour, ValuesReadBackExactly) {
  // clang-format off
  const std::vector<PrefValue> values = {
      PrefValue(0), PrefValue(1), PrefValue(-1), PrefValue(INT_MIN), PrefValue(INT_MAX), PrefValue(123456789),
      PrefValue(0.0f), PrefValue(-0.0f), PrefValue(0.1f), PrefValue(1.0f / 3.0f), PrefValue(12.5f),
      PrefValue(FLT_MIN), PrefValue(std::numeric_limits<float>::denorm_min()), PrefValue(FLT_MAX),
      PrefValue(-FLT_MAX), PrefValue(std::numeric_limits<float>::infinity()),
      PrefValue(-std::numeric_limits<float>::infinity()), PrefValue(std::numeric_limits<float>::quiet_NaN()),
      PrefValue(16777215.0f), PrefValue(std::nextafter(1.0f, 2.0f)),
      PrefValue(std::string()), PrefValue(std::string("Player")), PrefValue(std::string(" padded ")),
      PrefValue(std::string("quotes ' \" ; -- /* */")), PrefValue(std::string("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x90\x89")),
      PrefValue(std::string("nul\0inside", 10)), PrefValue(std::string(100000, 'x')),
      PrefValue(std::string("[{\"monsterID\":4,\"monsterLvl\":7,\"monsterExperience\":12.5,\"isSuperEvolve\":false}]")),
  };
  PrefStore& s = this->store();
  // All written first, then all read, so one key clobbering another shows too.
  for (std::size_t i = 0; i < values.size(); ++i) Put(s, Numbered("k", i), values[i]);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string key = Numbered("k", i);
    // Probing with the type that was written tells "absent" from "stored", which matters for 0 and
    // the empty string because they equal the getters' built-in defaults.
    std::optional<PrefValue> got = Probe(s, key, TypeOf(values[i]));
    EXPECT_TRUE(SameValue(got, values[i])) << key << ": wrote " << Describe(values[i]) << ", read " << Describe(got);
    EXPECT_TRUE(s.HasKey(key)) << key;
  }
}

// Three values that all mean seven are each read as all three types, nine reads in total. Only the
// three matching reads may return a value; the other six must act as if the key did not exist,
// while HasKey still says it does.
TYPED_TEST(PrefStoreBehaviour, ReadingAsAnotherTypeGivesTheDefault) {
  // Values that a converting store would happily turn into each other.
  const PrefValue stored[] = {PrefValue(7), PrefValue(7.0f), PrefValue(std::string("7"))};
  PrefStore& s = this->store();
  for (const PrefValue& v : stored) {
    // The variant index differs for each alternative, so every stored value gets its own key and
    // none overwrites another.
    const std::string key = Numbered("seven_", v.index());
    Put(s, key, v);
    for (PrefType readAs : kAllTypes) {
      std::optional<PrefValue> expected;
      if (readAs == TypeOf(v)) expected = v;
      std::optional<PrefValue> got = Probe(s, key, readAs);
      EXPECT_TRUE(SameValue(got, expected)) << "stored " << Describe(v) << ", read as type "
                                            << static_cast<int>(readAs) << " gave " << Describe(got);
    }
    EXPECT_TRUE(s.HasKey(key));
  }
}

TYPED_TEST(PrefStoreBehaviour, OverwriteReplacesValueAndType) {
  // The second write decides both value and type. For the pair "9" then 9, the int read must give
  // 9 while the string read must come back absent, so no trace of the first type may stay behind.
  struct Case {
    PrefValue first, second;
  };
  const Case cases[] = {
      {PrefValue(1), PrefValue(2)},
      {PrefValue(1), PrefValue(-0.0f)},
      {PrefValue(2.5f), PrefValue(std::string("text"))},
      {PrefValue(std::string("long text that shrinks")), PrefValue(std::string(""))},
      {PrefValue(std::string("9")), PrefValue(9)},
      {PrefValue(3.0f), PrefValue(3.5f)},
  };
  PrefStore& s = this->store();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = Numbered("over", i);
    Put(s, key, cases[i].first);
    Put(s, key, cases[i].second);
    for (PrefType readAs : kAllTypes) {
      std::optional<PrefValue> expected;
      // Only the type of the second value may answer. For the pair that ends in an empty string
      // this also shows that stored empty text is not taken for a missing key.
      if (readAs == TypeOf(cases[i].second)) expected = cases[i].second;
      std::optional<PrefValue> got = Probe(s, key, readAs);
      EXPECT_TRUE(SameValue(got, expected)) << "case " << i << " read as type " << static_cast<int>(readAs)
                                            << " gave " << Describe(got);
    }
  }
}

// The deleted key sits between two neighbours of other types, which must keep their values.
TYPED_TEST(PrefStoreBehaviour, DeleteKeyRemovesOnlyThatKey) {
  PrefStore& s = this->store();
  Put(s, "a", PrefValue(1));
  Put(s, "b", PrefValue(2.0f));
  Put(s, "c", PrefValue(std::string("three")));
  EXPECT_TRUE(s.DeleteKey("b"));
  // Each type is probed separately, since a backend that keeps types apart could clear one and
  // leave another.
  for (PrefType t : kAllTypes) EXPECT_FALSE(Probe(s, "b", t)) << static_cast<int>(t);
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_TRUE(s.DeleteKey("never written"));  // deleting nothing is not a failure
  EXPECT_EQ(s.GetInt("a", 0), 1);
  EXPECT_EQ(s.GetString("c", ""), "three");
  // A deleted key can be written again, with any type.
  Put(s, "b", PrefValue(std::string("back")));
  EXPECT_EQ(s.GetString("b", ""), "back");
}

// Clearing must not close or spoil the store, so one of the erased keys is written again
// afterwards and read back.
TYPED_TEST(PrefStoreBehaviour, DeleteAllClearsEveryKeyAndStoreStaysUsable) {
  PrefStore& s = this->store();
  for (int i = 0; i < 20; ++i) Put(s, Numbered("key", i), PrefValue(i));
  Put(s, "name", PrefValue(std::string("Player")));
  EXPECT_TRUE(s.DeleteAll());
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(s.HasKey(Numbered("key", i))) << i;
  EXPECT_EQ(s.GetString("name", "gone"), "gone");
  Put(s, "key3", PrefValue(33));
  EXPECT_EQ(s.GetInt("key3", 0), 33);
}

// The running total is four puts, then one DeleteKey and one DeleteAll, which makes six. DeleteAll
// counts as a single write however many keys it removes.
TYPED_TEST(PrefStoreBehaviour, WriteCountCountsEachSuccessfulMutation) {
  PrefStore& s = this->store();
  EXPECT_EQ(s.writeCount(), 0u);
  Put(s, "a", PrefValue(1));
  Put(s, "a", PrefValue(2));  // an overwrite is a write too
  Put(s, "b", PrefValue(1.5f));
  Put(s, "c", PrefValue(std::string("x")));
  EXPECT_EQ(s.writeCount(), 4u);
  // The results are dropped on purpose; these calls are here only to show that they leave the
  // counter at four.
  s.GetInt("a", 0);
  s.HasKey("b");
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.writeCount(), 4u) << "reads and Save are not writes";
  s.DeleteKey("a");
  s.DeleteAll();
  EXPECT_EQ(s.writeCount(), 6u);
  EXPECT_EQ(s.failedWriteCount(), 0u);
  EXPECT_EQ(s.lastError(), "");
}

TYPED_TEST(PrefStoreBehaviour, KeysAreExactByteStrings) {
  // Keys that would collide in a store that truncates at NUL, ignores case or
  // trailing space, pattern-matches, or builds SQL out of them.
  const std::vector<std::string> keys = {
      "", " ", "a", std::string("a\0b", 3), "A", "a ", "%", "_", "a%", "MONSTERS1", "NUMCHARACTER01",
      "x'); DROP TABLE prefs;--", "\"; DELETE FROM prefs; --", "\xe6\x97\xa5\xe6\x9c\xac", std::string(5000, 'k'),
  };
  PrefStore& s = this->store();
  // Every key gets a value derived from its position, so a collision shows as a wrong number.
  // Position 2 ("a") stores 21 and position 3 ("a\0b") stores 31; a store that cut keys at NUL
  // would read 31 for "a".
  for (std::size_t i = 0; i < keys.size(); ++i) Put(s, keys[i], PrefValue(static_cast<int>(i) * 10 + 1));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s.GetInt(keys[i], -1), static_cast<int>(i) * 10 + 1) << "key #" << i;
  }
  // The explicit length 3 keeps the NUL and the b. Built from the bare literal, the string would
  // end at the NUL and the call would delete "a" instead.
  EXPECT_TRUE(s.DeleteKey(std::string("a\0b", 3)));
  EXPECT_EQ(s.GetInt("a", -1), 21) << "deleting a\\0b must not touch a";
}

// ---------------------------------------------------------------------------
// SQLite file: durability, refusal of foreign files, failures.

#if defined(CF_HAVE_SQLITE)

std::string Pragma(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out = "<error>";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into
    // out first.
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  // Runs on every path. Finalizing a null statement after a failed prepare is a harmless no-op.
  sqlite3_finalize(stmt);
  return out;
}

// Accepts several statements separated by semicolons and stops at the first one that fails. Tests
// use it to change the database behind the store's back.
bool Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

// Each test gets its own folder and opens stores as local variables. Those are destroyed before
// the fixture, so the error sink never outlives errors_ and the files are closed before the folder
// goes.
class SqliteStoreFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Uses EXPECT because a function that returns a value can't use ASSERT. It can therefore return
  // null, and callers have to assert on the pointer before using it.
  std::unique_ptr<SqliteStore> OpenAt(const std::string& path) {
    std::string error;
    std::unique_ptr<SqliteStore> s = SqliteStore::Open(path, &error);
    EXPECT_TRUE(s) << error;
    if (s) s->setErrorSink([this](const std::string& m) { errors_.push_back(m); });
    return s;
  }

  TempDir dir_;
  std::vector<std::string> errors_;
};

TEST_F(SqliteStoreFile, ReopenedFileHoldsWhatWasWritten) {
  const std::string path = dir_.File("prefs.db");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  {
    // The inner scope destroys the first store before the second is opened, so the later reads can
    // only come from the file.
    auto s = OpenAt(path);
    ASSERT_TRUE(s);
    Put(*s, "COINS", PrefValue(1250));
    Put(*s, "volume", PrefValue(0.1f));
    Put(*s, "negzero", PrefValue(-0.0f));
    Put(*s, "nan", PrefValue(nan));
    Put(*s, "PSEUDO1", PrefValue(std::string("Sacha")));
    Put(*s, "LEVEL1", PrefValue(3));
    // Same key with another type. After reopening, the int read must give its default and only the
    // text may remain, so the change of type has to reach the disk too.
    Put(*s, "LEVEL1", PrefValue(std::string("now text")));
    Put(*s, "gone", PrefValue(9));
    ASSERT_TRUE(s->DeleteKey("gone"));
    // Closed without Save(): every write was already committed.
  }
  auto s = OpenAt(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("COINS", 0), 1250);
  EXPECT_EQ(Bits(s->GetFloat("volume", 0)), Bits(0.1f));
  // The default is 1, so a missing row could not pass for negative zero; comparing bits also
  // rejects a plain 0.0.
  EXPECT_EQ(Bits(s->GetFloat("negzero", 1)), Bits(-0.0f));
  EXPECT_EQ(Bits(s->GetFloat("nan", 1)), Bits(nan));
  EXPECT_EQ(s->GetString("PSEUDO1", ""), "Sacha");
  EXPECT_EQ(s->GetInt("LEVEL1", -1), -1);
  EXPECT_EQ(s->GetString("LEVEL1", ""), "now text");
  EXPECT_FALSE(s->HasKey("gone"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SqliteStoreFile, EachWriteIsVisibleToAnotherConnectionAtOnce) {
  const std::string path = dir_.File("prefs.db");
  auto writer = OpenAt(path);
  // Opened before the first write, so it can't have loaded the values at open time. The second
  // value, 11, then shows that it does not keep serving the 10 it has already read.
  auto reader = OpenAt(path);
  ASSERT_TRUE(writer && reader);
  Put(*writer, "COINS", PrefValue(10));
  EXPECT_EQ(reader->GetInt("COINS", 0), 10) << "a write must commit when the setter returns";
  Put(*writer, "COINS", PrefValue(11));
  EXPECT_EQ(reader->GetInt("COINS", 0), 11);
  ASSERT_TRUE(writer->DeleteKey("COINS"));
  EXPECT_FALSE(reader->HasKey("COINS"));
}

TEST_F(SqliteStoreFile, UsesWalWithNormalSync) {
  auto s = OpenAt(dir_.File("prefs.db"));
  ASSERT_TRUE(s);
  EXPECT_EQ(Pragma(s->handle(), "PRAGMA journal_mode"), "wal");
  // This setting belongs to a connection and is not stored in the file, so it has to be asked on
  // the store's own handle.
  EXPECT_EQ(Pragma(s->handle(), "PRAGMA synchronous"), "1");  // NORMAL
  Put(*s, "k", PrefValue(1));
  EXPECT_TRUE(fs::exists(dir_.File("prefs.db-wal")));
  // The mode is persistent: another connection sees it without asking for it.
  sqlite3* raw = nullptr;
  // A plain SQLite connection that sets no journal mode, opened while the store still holds the
  // file. What it reports comes from the database itself.
  ASSERT_EQ(sqlite3_open_v2(dir_.File("prefs.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Pragma(raw, "PRAGMA journal_mode"), "wal");
  sqlite3_close(raw);
}

// The log is copied back by the store's own thread, not inside a write; every
// write is still there for another connection, and once the log is copied in
// full (Save at pause does it at once) the next write starts it afresh.
TEST_F(SqliteStoreFile, CheckpointsRunBesideTheWritesAndTheLogStartsAfresh) {
  const std::string path = dir_.File("prefs.db");
  auto s = OpenAt(path);
  auto reader = OpenAt(path);
  ASSERT_TRUE(s && reader);
  std::string value(4000, 'v');
  // Writes 1500 values of 4000 bytes, about 6 MB, over 50 keys, so each key is overwritten 30
  // times. The first letter changes with i, which lets the later check tell the last version of a
  // value from an older one.
  for (int i = 0; i < 1500; ++i) {
    value[0] = static_cast<char>('a' + i % 26);
    Put(*s, "K" + std::to_string(i % 50), PrefValue(value));
  }
  // The copying happens on another thread, so the test polls for up to five seconds instead of
  // expecting it at once, and leaves as soon as one checkpoint is counted.
  for (int wait = 0; wait < 500 && s->checkpointCount() == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(s->checkpointCount(), 0u) << "the log passed its size and nobody copied it back";
  for (int k = 0; k < 50; ++k) {
    std::string want = value;
    // The last round is i = 1450 to 1499, and 1450 is a multiple of 50, so key k was last written
    // at i = 1450 + k. For k = 0 that gives 1450 % 26 = 20, the letter u.
    want[0] = static_cast<char>('a' + (1450 + k) % 26);
    EXPECT_EQ(reader->GetString("K" + std::to_string(k), ""), want) << k;
  }
  const auto before = s->checkpointCount();
  EXPECT_TRUE(s->Save());
  // At least one more and not exactly one, because the background thread may finish a checkpoint
  // of its own in between.
  EXPECT_GE(s->checkpointCount(), before + 1) << "Save() checkpoints at once (pause)";
  // This write is needed before measuring: a log that was copied in full is started afresh by a
  // write that comes after it. The 4 MiB limit below is less than the 6 MB of values written, so a
  // log that had only been appended to would exceed it.
  Put(*s, "after", PrefValue(1));
  EXPECT_LE(fs::file_size(path + "-wal"), 4u << 20) << "the log kept growing";
  EXPECT_EQ(reader->GetInt("after", 0), 1);
  EXPECT_TRUE(errors_.empty());
}

// The log's sequence number, which SQLite bumps each time the log starts afresh.
std::uint32_t WalSequence(const std::string& walPath) {
  std::ifstream in(walPath, std::ios::binary);
  // Zero-filled, so a missing or too short log file gives sequence 0 rather than random bytes.
  unsigned char h[16] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // The header stores the number big-endian in bytes 12 to 15; 00 00 01 02 gives 258. The bytes
  // are widened to unsigned before shifting because a value of 0x80 or more shifted by 24 would
  // overflow int.
  return (std::uint32_t{h[12]} << 24) | (std::uint32_t{h[13]} << 16) | (std::uint32_t{h[14]} << 8) | h[15];
}

// Where writes come far apart, the store's thread starts a copied log afresh
// itself: the game's next write lands in the fresh log and pays neither the
// sync of its new header nor the cut of the old file.
TEST_F(SqliteStoreFile, TheThreadStartsACopiedLogAfreshBeforeTheNextWrite) {
  const std::string path = dir_.File("prefs.db");
  auto s = OpenAt(path);
  ASSERT_TRUE(s);
  std::string value(2000, 'v');
  // A log frame is a 24-byte header plus one page, so with 4096-byte pages this is the size of
  // kCheckpointPages frames. Writing past it gives the thread something to copy.
  const std::uintmax_t wakes = std::uintmax_t{SqliteStore::kCheckpointPages} * 4120;
  int n = 0;
  // The existence test has to come first, because file_size throws for a missing file. The cap of
  // 20000 ends the loop even if the log never reaches that size. Afterwards n is the number of
  // writes made.
  for (; n < 20000 && (!fs::exists(path + "-wal") || fs::file_size(path + "-wal") <= wakes); ++n) {
    value[0] = static_cast<char>('a' + n % 26);
    Put(*s, "K" + std::to_string(n % 40), PrefValue(value));
  }
  // Quiet now: the thread copies the log, finds it still and turns it.
  for (int wait = 0; wait < 500 && s->restartCount() == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(s->restartCount(), 0u) << "a copied, quiet log of " << n << " writes was left for a game write to turn";
  // Read after the restart and before the next write. If that write had to start the log afresh
  // itself, the number would change between the two readings.
  const std::uint32_t turned = WalSequence(path + "-wal");
  Put(*s, "after", PrefValue(1));
  EXPECT_EQ(WalSequence(path + "-wal"), turned) << "the game's write started the log afresh itself";
  auto reader = OpenAt(path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetInt("after", 0), 1);
  // The last loop pass wrote key (n - 1) % 40, and value still holds exactly the text of that
  // pass.
  EXPECT_EQ(reader->GetString("K" + std::to_string((n - 1) % 40), ""), value);
  EXPECT_EQ(Pragma(reader->handle(), "PRAGMA integrity_check"), "ok");
  EXPECT_TRUE(errors_.empty());
}

// Back-to-back writes never leave the passive copy a moment to finish; the
// log must still start afresh, and no write may be lost on the way.
TEST_F(SqliteStoreFile, BackToBackWritesKeepTheLogBoundedAndEveryWrite) {
  const std::string path = dir_.File("prefs.db");
  auto s = OpenAt(path);
  ASSERT_TRUE(s);
  std::string value(2000, 'v');
  std::uintmax_t written = 0, walMax = 0;
  int n = 0;
  // Stops at the first restart, so the loop normally ends well before its cap; reaching 60000
  // without one makes the check below fail.
  for (; n < 60000 && s->restartCount() == 0; ++n) {
    value[0] = static_cast<char>('a' + n % 26);
    Put(*s, "K" + std::to_string(n % 40), PrefValue(value));
    written += value.size();
    // Samples the size on every 200th write to keep file system calls few. The first sample comes
    // after the first write, so the log file exists by then.
    if (n % 200 == 0) walMax = std::max<std::uintmax_t>(walMax, fs::file_size(path + "-wal"));
  }
  EXPECT_GT(s->restartCount(), 0u) << "the log was never started afresh in " << n << " writes";
  // Goes on writing after the first restart, so the size is also watched while the log fills
  // again, and n keeps counting so that keys and letters continue in step.
  for (int i = 0; i < 3000; ++i, ++n) {
    value[0] = static_cast<char>('a' + n % 26);
    Put(*s, "K" + std::to_string(n % 40), PrefValue(value));
    if (i % 200 == 0) walMax = std::max<std::uintmax_t>(walMax, fs::file_size(path + "-wal"));
  }
  EXPECT_LT(walMax, std::uintmax_t{256} << 20) << "after " << written << " bytes written";
  auto reader = OpenAt(path);
  ASSERT_TRUE(reader);
  // Any 40 consecutive write numbers hit each of the 40 keys once, so the last 40 writes are the
  // final value of every key. They are read through a new connection to show that nothing was lost
  // when the log was turned.
  for (int k = n - 40; k < n; ++k) {
    std::string want = value;
    want[0] = static_cast<char>('a' + k % 26);
    EXPECT_EQ(reader->GetString("K" + std::to_string(k % 40), ""), want) << k;
  }
  EXPECT_EQ(Pragma(reader->handle(), "PRAGMA integrity_check"), "ok");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SqliteStoreFile, CreatesMissingFoldersAndAcceptsAnEmptyFile) {
  // None of the three folders in this path exist yet; opening the store has to create them.
  const std::string nested = dir_.File("share/critterfield/deep/prefs.db");
  auto s = OpenAt(nested);
  ASSERT_TRUE(s);
  Put(*s, "k", PrefValue(1));
  EXPECT_TRUE(fs::is_regular_file(nested));

  const std::string empty = dir_.File("empty.db");
  // A file of zero bytes holds nothing that could be lost, so it is treated as a new database and
  // not refused as foreign.
  WriteBytes(empty, "");
  auto e = OpenAt(empty);
  ASSERT_TRUE(e);
  Put(*e, "k", PrefValue(2));
  EXPECT_EQ(e->GetInt("k", 0), 2);
  // The length 16 is needed because the header ends in a NUL that a plain literal would drop. The
  // store is still open here, so the header must already be in the main file and not just in the
  // log.
  EXPECT_EQ(ReadBytes(empty).substr(0, 16), std::string("SQLite format 3\0", 16));
}

TEST_F(SqliteStoreFile, ForeignFileIsRefusedByNameAndLeftUntouched) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string junk(4096, '\0');
  // A fixed pattern, so every run sees the same bytes: 7, 138, 13 and so on. It doesn't begin with
  // the SQLite header.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131 + 7) & 0xff);
  const Case cases[] = {
      {"notes.txt", "COINS=1250\nPSEUDO=Sacha\nthis is a text file, not a database\n"},
      {"short.db", "SQLi"},
      {"nearly.db", std::string("SQLite format 3X") + std::string(100, '\0')},  // 16th byte wrong
      {"junk.bin", junk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    WriteBytes(path, c.bytes);
    std::string error;
    std::unique_ptr<SqliteStore> s = SqliteStore::Open(path, &error);
    EXPECT_FALSE(s);
    // The message has to contain the path so that a player or a log reader can tell which file was
    // refused.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), c.bytes) << "the file was modified";
    // Opening a database can leave side files next to it. Their absence shows that the refusal
    // came before SQLite wrote anything there.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
  }
}

TEST_F(SqliteStoreFile, ForeignOrDamagedDatabasesAreRefusedAndLeftUntouched) {
  // Databases made by SQLite itself: another program's, one with a prefs table
  // of another shape, and one of ours with a page scribbled over.
  struct Case {
    const char* name;
    // Creates the file at the given path. Building it in code lets SQLite produce valid databases
    // and lets the last case damage a real one.
    std::function<void(const std::string&)> make;
    const char* says;
  };
  auto sql = [](const char* statements) {
    // Captures only the pointer, which is fine because the statements are string literals that
    // live for the whole program.
    return [statements](const std::string& path) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      EXPECT_TRUE(Exec(db, statements));
      sqlite3_close(db);
    };
  };
  const Case cases[] = {
      {"notes.db", sql("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me')"), "another program"},
      {"prefs.db", sql("CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a', 'b')"),
       "another program"},
      {"damaged.db",
       [this](const std::string& path) {
         {
           // The store has to be closed before the bytes are read, so that its rows are in the
           // main file and not only in the log. Fifty values of 300 bytes make the database
           // several pages long.
           auto s = OpenAt(path);
           ASSERT_TRUE(s);
           for (int i = 0; i < 50; ++i) Put(*s, "K" + std::to_string(i), PrefValue(std::string(300, 'x')));
         }
         std::string bytes = ReadBytes(path);
         // Makes sure the second page is there in full before it is overwritten, so the indexes
         // below stay inside the string.
         ASSERT_GT(bytes.size(), 8192u);
         // Overwrites 64 bytes near the start of the second 4096-byte page. The first page with
         // the SQLite header stays intact, so the file still looks like a database and only a
         // check of its content can find the damage.
         for (std::size_t i = 4096 + 8; i < 4096 + 72; ++i) bytes[i] = '\xff';
         WriteBytes(path, bytes);
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    c.make(path);
    const std::string before = ReadBytes(path);
    std::string error;
    // Set by Open when the file exists but must not be used. It starts as false so that the check
    // proves Open changed it.
    bool notOurs = false;
    EXPECT_FALSE(SqliteStore::Open(path, &error, &notOurs));
    EXPECT_TRUE(notOurs);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), before) << "the file was modified";
    EXPECT_FALSE(fs::exists(path + "-wal"));
  }
}

TEST_F(SqliteStoreFile, UnusablePathsGiveAnErrorNamingThePath) {
  WriteBytes(dir_.File("plainfile"), "x");
  fs::create_directories(dir_.File("folder.db"));
  // A folder stands where the file should be, or the parent is a plain file so that no folder can
  // be made there. In both cases Open must fail with a message and leave what it found alone.
  const std::string paths[] = {dir_.File("folder.db"), dir_.File("plainfile/prefs.db"), ""};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(SqliteStore::Open(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  EXPECT_EQ(ReadBytes(dir_.File("plainfile")), "x");
}

TEST_F(SqliteStoreFile, SqlTextInKeysAndValuesIsStoredAsData) {
  const std::string path = dir_.File("prefs.db");
  // Pasted into a statement, this would close the quoted text and drop the table. Bound as a
  // parameter it is just a key.
  const std::string key = "x'); DROP TABLE prefs;--";
  const std::string value = "'); DELETE FROM prefs WHERE ('1'='1";
  {
    auto s = OpenAt(path);
    ASSERT_TRUE(s);
    Put(*s, "other", PrefValue(1));
    Put(*s, key, PrefValue(value));
    EXPECT_EQ(s->GetString(key, ""), value);
    // Counts rows on the raw handle: both keys must be there and the table must still exist.
    EXPECT_EQ(Pragma(s->handle(), "SELECT count(*) FROM prefs"), "2");
  }
  auto s = OpenAt(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetString(key, ""), value);
  EXPECT_EQ(s->GetInt("other", 0), 1);
}

TEST_F(SqliteStoreFile, FailedWritesAreReportedWithTheKeyAndCounted) {
  auto s = OpenAt(dir_.File("prefs.db"));
  ASSERT_TRUE(s);

  // One write expected to fail. The key is kept beside the call so that the test can look for it
  // in the reported message.
  struct Attempt {
    const char* key;  // null for DeleteAll
    std::function<bool(PrefStore&)> run;
  };
  struct Fault {
    const char* name;
    const char* on;
    const char* off;
    std::vector<Attempt> attempts;
    // What the file holds once the fault clears and the next write retries the failed ones.
    std::function<void(PrefStore&)> replayed;
  };
  // Declared before the faults because their lambdas hold it by reference.
  const std::string big(1 << 20, 'b');  // needs new pages, so a full disk refuses it
  // query_only stands in for a read-only file; max_page_count for a full disk.
  const Fault faults[] = {
      {"read-only", "PRAGMA query_only=1", "PRAGMA query_only=0",
       {{"COINS", [](PrefStore& p) { return p.SetInt("COINS", 999999); }},
        {"volume", [](PrefStore& p) { return p.SetFloat("volume", 0.5f); }},
        {"PSEUDO1", [](PrefStore& p) { return p.SetString("PSEUDO1", "Other"); }},
        {"COINS", [](PrefStore& p) { return p.DeleteKey("COINS"); }},
        {nullptr, [](PrefStore& p) { return p.DeleteAll(); }}},
       [](PrefStore& p) {
         // The failed calls are replayed in their original order, ending with DeleteAll, and only
         // then does SetInt("COINS", 7) run. Replayed after it, DeleteAll would have wiped the 7.
         EXPECT_FALSE(p.HasKey("PSEUDO1")) << "the failed DeleteAll ran first";
         EXPECT_EQ(p.GetInt("COINS", 0), 7);
       }},
      {"disk full", "PRAGMA max_page_count=1", "PRAGMA max_page_count=1073741823",
       {{"PSEUDO1", [&big](PrefStore& p) { return p.SetString("PSEUDO1", big); }}},
       [&big](PrefStore& p) { EXPECT_EQ(p.GetString("PSEUDO1", ""), big); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    // Known values for each round, written before the fault is switched on. The first round ends
    // with PSEUDO1 deleted, so the second one has to put it back.
    Put(*s, "COINS", PrefValue(5));
    Put(*s, "PSEUDO1", PrefValue(std::string("Sacha")));
    ASSERT_TRUE(Exec(s->handle(), f.on));
    // Taken after the two puts, so the comparisons below cover the failing attempts only.
    const std::uint64_t writesBefore = s->writeCount();
    const std::uint64_t failedBefore = s->failedWriteCount();
    errors_.clear();
    for (const Attempt& a : f.attempts) {
      const std::size_t reported = errors_.size();
      EXPECT_FALSE(a.run(*s)) << (a.key ? a.key : "DeleteAll");
      // Fatal, because the next lines call back() on the list, which must not be empty.
      ASSERT_EQ(errors_.size(), reported + 1) << "one line per failed write";
      if (a.key) {
        EXPECT_NE(errors_.back().find(std::string("\"") + a.key + "\""), std::string::npos) << errors_.back();
      }
      EXPECT_EQ(s->lastError(), errors_.back());
    }
    // Five for the read-only round and one for the full disk. A failed attempt raises this counter
    // and leaves writeCount alone.
    EXPECT_EQ(s->failedWriteCount() - failedBefore, f.attempts.size());
    EXPECT_EQ(s->writeCount(), writesBefore);
    EXPECT_GT(s->pendingWriteCount(), 0u);
    // The old values survive failed writes in the file; the game reads back what it wrote.
    EXPECT_EQ(Pragma(s->handle(), "SELECT sval FROM prefs WHERE key = 'PSEUDO1'"), "Sacha");
    EXPECT_EQ(Pragma(s->handle(), "SELECT ival FROM prefs WHERE key = 'COINS'"), "5");
    // In the read-only round the failed DeleteAll makes this read as the empty default; in the
    // full-disk round it gives the big string. Neither is the old value still in the file.
    EXPECT_NE(s->GetString("PSEUDO1", ""), "Sacha");
    ASSERT_TRUE(Exec(s->handle(), f.off));
    // A successful write is what triggers the retry, so the pending count is checked right after
    // it and not after lifting the fault.
    EXPECT_TRUE(s->SetInt("COINS", 7)) << "the store recovers once the fault clears";
    EXPECT_EQ(s->pendingWriteCount(), 0u) << "and the failed writes are retried";
    f.replayed(*s);
  }
}

TEST_F(SqliteStoreFile, UndecodableRowsReadAsAbsentAndAreKeptAsideAsTheyAre) {
  auto s = OpenAt(dir_.File("prefs.db"));
  ASSERT_TRUE(s);
  struct Row {
    const char* what;
    const char* values;  // (type, ival, fval, sval)
  };
  // Each row breaks one rule of the table. 4294967296 is 2 to the 32nd, which would turn into 0 if
  // it were cut to a 32-bit int, and 8589934592 is just as much too wide for float bits.
  const Row rows[] = {
      {"int out of range", "1, 4294967296, NULL, NULL"},
      {"int stored as text", "1, 'seven', NULL, NULL"},
      {"float bits negative", "2, -1, NULL, NULL"},
      {"float bits too wide", "2, 8589934592, NULL, NULL"},
      {"float with nothing", "2, NULL, NULL, NULL"},
      {"string without text", "3, NULL, NULL, NULL"},
      {"string as blob", "3, NULL, NULL, x'00ff'"},
      {"unknown type", "9, 1, 1.0, 'one'"},
      {"type as text", "'int', 1, 1.0, 'one'"},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string key = "bad" + std::to_string(++n);
    // Inserted on the raw handle, so the store is not told of the row and its write counter stays
    // untouched.
    ASSERT_TRUE(Exec(s->handle(), "INSERT OR REPLACE INTO prefs VALUES('" + key + "', " + r.values + ")"));
    errors_.clear();
    // The first access finds the damage and reports it. The six reads that follow, two for each
    // type, must not report it again.
    EXPECT_FALSE(s->HasKey(key));
    for (PrefType t : kAllTypes) EXPECT_FALSE(Probe(*s, key, t)) << static_cast<int>(t);
    ASSERT_EQ(errors_.size(), 1u) << "said once, naming the key";
    EXPECT_NE(errors_[0].find("\"" + key + "\""), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find(key + ".damaged"), std::string::npos) << errors_[0];
    // The copy is the row itself, column for column.
    const std::string same = "SELECT count(*) FROM prefs a, prefs b WHERE a.key = '" + key + "' AND b.key = '" +
                             key + ".damaged' AND a.type IS b.type AND a.ival IS b.ival AND a.fval IS b.fval AND " +
                             "a.sval IS b.sval";
    // Joins the bad row with its copy under the ".damaged" key. IS is used because it treats NULL
    // as equal to NULL, where = would give NULL and the count would be 0.
    EXPECT_EQ(Pragma(s->handle(), same.c_str()), "1");
  }
  const std::uint64_t writes = s->writeCount();
  EXPECT_EQ(writes, 0u) << "keeping aside is not a write of the game's";
  // A float row written by hand with only the REAL column still reads.
  ASSERT_TRUE(Exec(s->handle(), "INSERT OR REPLACE INTO prefs VALUES('hand', 2, NULL, 2.5, NULL)"));
  EXPECT_EQ(s->GetFloat("hand", 0), 2.5f);
}

#endif  // CF_HAVE_SQLITE

// ---------------------------------------------------------------------------
// The static facade.

// The store is the current world's: every test starts on an empty one.
class PlayerPrefsFacade : public ::testing::Test {
 protected:
  // Constructing it makes it the current world, and being a member it lives until the test ends.
  // No test has to clean up keys for the next one.
  World world{1};
};

// No backend is set here, so the facade has to supply a store of its own, and return the same one
// on every call so that a value written by one call is found by the next.
TEST_F(PlayerPrefsFacade, WorksWithoutABackend) {
  ASSERT_TRUE(PlayerPrefs::Backend());
  EXPECT_TRUE(PlayerPrefs::SetInt("facade_int", 4));
  EXPECT_EQ(PlayerPrefs::GetInt("facade_int", 0), 4);
  EXPECT_EQ(PlayerPrefs::Backend(), PlayerPrefs::Backend()) << "one store per world";
}

TEST_F(PlayerPrefsFacade, EachWorldHasItsOwnStore) {
  auto mine = std::make_shared<MemoryStore>();
  PlayerPrefs::SetBackend(mine);
  PlayerPrefs::SetInt("COINS", 5);
  {
    // Becomes the current world for this block, and its end makes the outer one current again. The
    // store must follow that change both ways.
    World other(2);
    EXPECT_FALSE(PlayerPrefs::HasKey("COINS")) << "a second run does not read the first one's save";
    PlayerPrefs::SetInt("COINS", 7);
    EXPECT_NE(PlayerPrefs::Backend(), mine);
  }
  EXPECT_EQ(PlayerPrefs::Backend(), mine);
  EXPECT_EQ(PlayerPrefs::GetInt("COINS", 0), 5);
  // Still a single key: the write made in the inner world went to that world's store.
  EXPECT_EQ(mine->size(), 1u);
}

TEST_F(PlayerPrefsFacade, ForwardsEveryCallToTheCurrentBackend) {
  auto backend = std::make_shared<MemoryStore>();
  PlayerPrefs::SetBackend(backend);
  EXPECT_EQ(PlayerPrefs::Backend(), backend);
  EXPECT_TRUE(PlayerPrefs::SetInt("i", 3));
  EXPECT_TRUE(PlayerPrefs::SetFloat("f", 0.5f));
  EXPECT_TRUE(PlayerPrefs::SetString("s", "str"));
  EXPECT_EQ(backend->GetInt("i", 0), 3);
  EXPECT_EQ(backend->GetFloat("f", 0), 0.5f);
  EXPECT_EQ(backend->GetString("s", ""), "str");
  // Written behind the facade's back. Reading it through PlayerPrefs shows that the facade keeps
  // no values of its own.
  backend->SetInt("direct", 8);
  EXPECT_EQ(PlayerPrefs::GetInt("direct", 0), 8);
  EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "def"), "def");
  EXPECT_TRUE(PlayerPrefs::HasKey("s"));
  EXPECT_TRUE(PlayerPrefs::DeleteKey("s"));
  EXPECT_FALSE(backend->HasKey("s"));
  EXPECT_TRUE(PlayerPrefs::Save());
  // Three sets through the facade, one direct set and one delete make five. Reads, HasKey and Save
  // add nothing.
  EXPECT_EQ(backend->writeCount(), 5u);
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_EQ(backend->size(), 0u);
}

TEST_F(PlayerPrefsFacade, ClearingTheBackendReturnsToTheFallback) {
  auto backend = std::make_shared<MemoryStore>();
  PlayerPrefs::SetBackend(backend);
  PlayerPrefs::SetInt("only_in_backend", 1);
  PlayerPrefs::SetBackend(nullptr);
  ASSERT_TRUE(PlayerPrefs::Backend());
  // The local pointer still keeps the old backend alive, so this compares two live stores, and the
  // key written to the old one must not show in the new one.
  EXPECT_NE(PlayerPrefs::Backend(), backend);
  EXPECT_FALSE(PlayerPrefs::HasKey("only_in_backend"));
}

// Kept reads (the bot's look around, the sound and vibration switches) are
// kept until something could change a read: a write, a delete, a failed write
// (read back until it lands), a swap.
TEST_F(PlayerPrefsFacade, StoreReadsAreKeptUntilTheStoreTakesOrFailsAWriteOrIsSwapped) {
  auto store = std::make_shared<MemoryStore>();
  PlayerPrefs::SetBackend(store);
  StoreReads reads;
  // Kept() answers whether anything changed since the previous call and also takes note of the
  // present state. That is why the first call says no and an immediate second one says yes.
  EXPECT_FALSE(reads.Kept()) << "nothing read yet";
  EXPECT_TRUE(reads.Kept());
  PlayerPrefs::GetInt("BADGES");
  EXPECT_TRUE(reads.Kept()) << "reading changes nothing";
  // The order matters: the failed write needs the refusing store swapped in by the entry before
  // it, and the last entry then returns to the first store. Writing an equal value and clearing an
  // already empty store still count as changes.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a write", [] { PlayerPrefs::SetInt("BADGES", 2); }},
      {"the same value again", [] { PlayerPrefs::SetInt("BADGES", 2); }},
      {"a delete", [] { PlayerPrefs::DeleteKey("BADGES"); }},
      {"delete all", [] { PlayerPrefs::DeleteAll(); }},
      {"another store", [] { PlayerPrefs::SetBackend(std::make_shared<UnsavedStore>("read-only")); }},
      {"a failed write", [] { PlayerPrefs::SetInt("LOOP", 1); }},
      {"back to the first store", [&] { PlayerPrefs::SetBackend(store); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // The first call must notice the change and the second must find things settled again, so each
    // entry starts from a kept state.
    EXPECT_FALSE(reads.Kept()) << what;
    EXPECT_TRUE(reads.Kept()) << what << ", then nothing";
  }
  PlayerPrefs::SetBackend(nullptr);
}

// ---------------------------------------------------------------------------
// Save-record JSON.

TEST(SaveJson, KeepsMemberOrderAndPrintsCompactly) {
  Json monster = Json::object();
  monster["monsterID"] = 4;
  monster["monsterLvl"] = 7;
  monster["monsterExperience"] = 12.5f;
  monster["isSuperEvolve"] = false;
  Json roster = Json::array();
  roster.push_back(monster);
  EXPECT_EQ(DumpJson(roster), "[{\"monsterID\":4,\"monsterLvl\":7,\"monsterExperience\":12.5,\"isSuperEvolve\":false}]");

  // Members are added against alphabetical order, so an object type that sorts its keys would
  // print alpha first and fail.
  Json reversed = Json::object();
  reversed["zeta"] = nullptr;
  reversed["alpha"] = "a";
  EXPECT_EQ(DumpJson(reversed), "{\"zeta\":null,\"alpha\":\"a\"}");
}

// The text must be the shortest that gives back the same float. Widened to double first, a third
// would print as 0.3333333432674408 instead of 0.33333334. Whole numbers keep ".0" so that they
// stay recognisable as floats.
TEST(SaveJson, FloatsPrintInShortestFormWithPointZero) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0.0"}, {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {1.0f, "1.0"},
      {-2.0f, "-2.0"}, {12.5f, "12.5"}, {100.0f, "100.0"}, {0.2f + 0.1f, "0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpJson(Json(c.value)), c.text) << c.text;
}

TEST(SaveJson, FloatsReadBackBitForBit) {
  std::uint32_t state = 12345u;
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    // A simple generator with a fixed start, so a failure can be repeated. Unsigned arithmetic
    // wraps, and each state is used directly as the bits of a float, which reaches tiny, huge and
    // negative values alike.
    state = state * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &state, sizeof f);
    // JSON has no number form for infinity or NaN. Those patterns are about one in 256, so few are
    // skipped.
    if (!std::isfinite(f)) continue;
    std::optional<Json> back = ParseJson(DumpJson(Json(f)));
    ASSERT_TRUE(back) << DumpJson(Json(f));
    ASSERT_EQ(Bits(back->get<float>()), Bits(f)) << DumpJson(Json(f));
    ++checked;
  }
  // Keeps the test from passing emptily if nearly all patterns were skipped.
  EXPECT_GT(checked, 15000);
}

// Broken text gives an empty optional, so callers can treat a damaged save record as missing
// without catching exceptions. Cut-off records are among the samples.
TEST(SaveJson, ParseRejectsBrokenTextWithoutThrowing) {
  for (const char* bad : {"", "{", "[1,]", "nope", "{\"a\":}", "[{\"monsterID\":4"}) {
    EXPECT_FALSE(ParseJson(bad)) << bad;
  }
  std::optional<Json> ok = ParseJson("[{\"monsterID\":4,\"monsterExperience\":12.5}]");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)[0]["monsterID"].get<int>(), 4);
  EXPECT_EQ((*ok)[0]["monsterExperience"].get<float>(), 12.5f);
}

TEST(SaveJson, InvalidUtf8IsReplacedNotThrown) {
  std::string dumped;
  // The literal is split because c is a hex digit and would otherwise be read as part of the \xff
  // escape. The lone byte 0xff is never valid UTF-8 and comes out as the replacement character, EF
  // BF BD.
  EXPECT_NO_THROW(dumped = DumpJson(Json(std::string("Sa\xff" "cha"))));
  EXPECT_EQ(dumped, "\"Sa\xef\xbf\xbd" "cha\"");
}

// ---------------------------------------------------------------------------
// Where the store lives.

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer be valid after the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = std::string(old);
    // Null means unset, while an empty string sets the variable to empty. The path tests need both
    // cases.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again rather than left empty, since programs
    // can tell the two apart.
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// XDG_DATA_HOME is used only when it is an absolute path; unset, empty or relative, it gives way
// to HOME with .local/share added. A trailing slash must not be doubled, and with neither variable
// the path is empty.
TEST(StorePath, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/critterfield/critterfield.db"},
      {"/data/xdg/", "/home/p", "/data/xdg/critterfield/critterfield.db"},
      {nullptr, "/home/p", "/home/p/.local/share/critterfield/critterfield.db"},
      {"", "/home/p/", "/home/p/.local/share/critterfield/critterfield.db"},
      {"relative/dir", "/home/p", "/home/p/.local/share/critterfield/critterfield.db"},
      {"/data/xdg", nullptr, "/data/xdg/critterfield/critterfield.db"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "<unset>") + " HOME=" + (c.home ? c.home : "<unset>"));
    // Both variables are set or cleared for every case, so the environment of the machine running
    // the tests can't influence the result.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultStorePath(), c.expected);
  }
}

TEST(StorePath, StoreArgumentOverridesTheDefault) {
  // Fixes the default path, so that the cases without a usable argument have a known answer.
  ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  const std::string def = "/data/xdg/critterfield/critterfield.db";
  struct Case {
    std::vector<const char*> args;
    std::string expected;
    bool error;
  };
  // Both spellings work, the last one given wins, and unrelated options are skipped. "--storage"
  // must not match as a longer form of "--store". A missing or empty value keeps the default and
  // sets the error.
  const Case cases[] = {
      {{}, def, false},
      {{"--store", "/tmp/a.db"}, "/tmp/a.db", false},
      {{"--store=:memory:"}, ":memory:", false},
      {{"--bot", "--store", ":memory:", "--frames", "10"}, ":memory:", false},
      {{"--store", "first.db", "--store=second.db"}, "second.db", false},
      {{"--storage", "x.db"}, def, false},
      {{"--store"}, def, true},
      {{"--store="}, def, true},
  };
  for (const Case& c : cases) {
    // The program name takes the first place, as it does in main, so the cases list only the real
    // arguments.
    std::vector<const char*> argv = {"critterfield"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string error;
    EXPECT_EQ(StorePathFromArgs(static_cast<int>(argv.size()), argv.data(), &error), c.expected)
        << "case with " << c.args.size() << " args";
    EXPECT_EQ(!error.empty(), c.error) << error;
  }
}

TEST(StorePath, OpenStoreGivesAWorkingStore) {
  std::string error;
  std::shared_ptr<PrefStore> memory = OpenStore(kMemoryStorePath, &error);
  ASSERT_TRUE(memory) << error;
  EXPECT_TRUE(memory->SetInt("k", 1));
  EXPECT_EQ(memory->GetInt("k", 0), 1);
#if defined(CF_HAVE_SQLITE)
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  {
    // The default location is created on first open.
    ScopedEnv xdg("XDG_DATA_HOME", dir.File("xdg").c_str());
    // No arguments at all, not even a program name, must still lead to the default path, here
    // inside the temporary folder through the variable set above.
    std::shared_ptr<PrefStore> file = OpenStore(StorePathFromArgs(0, nullptr), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->SetString("k", "v"));
    EXPECT_TRUE(fs::is_regular_file(dir.File("xdg/critterfield/critterfield.db")));
  }
  const std::string text = dir.File("notes.txt");
  WriteBytes(text, "not a database");
  // The refusal of a foreign file must come through OpenStore as null with the path in the
  // message, and not be hidden behind some other working store.
  EXPECT_FALSE(OpenStore(text, &error));
  EXPECT_NE(error.find(text), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(text), "not a database");
#endif
}

// ---------------------------------------------------------------------------
// The browser store's text form, tested natively.

TEST(PrefCodec, ValuesRoundTripAndDamageDecodesToNothing) {
  // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied. The strings with a NUL and with invalid UTF-8 must survive a form that
  // is plain text.
  const PrefValue values[] = {PrefValue(0), PrefValue(-2147483647 - 1), PrefValue(0.1f), PrefValue(-0.0f),
                              PrefValue(std::string("Sacha")), PrefValue(std::string("a\0b", 3)),
                              PrefValue(std::string("\xff\xfe"))};
  for (const PrefValue& v : values) {
    std::optional<PrefValue> back = DecodePrefValue(EncodePrefValue(v));
    ASSERT_TRUE(back) << EncodePrefValue(v);
    EXPECT_TRUE(*back == v) << EncodePrefValue(v);
  }
  // Decoding has to use up the whole text. A lenient number parser would take 5 from both "1:5x"
  // and "1: 5", and could wrap or clamp 99999999999, which is beyond the range of int. An unknown
  // type tag or a missing colon also gives nothing.
  for (const char* damaged : {"", "1", "1:", "1:5x", "1: 5", "1:99999999999", "2:", "2:0.5 ", "2: 1", "3h:0", "3h:zz",
                              "4:x", "x:1", "15"}) {
    EXPECT_FALSE(DecodePrefValue(damaged)) << damaged;
  }
}

}  // namespace
}  // namespace cf
   // clang-format on
