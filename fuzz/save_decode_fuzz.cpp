// libFuzzer target: everything that decodes a saved value. The first byte picks
// the layer: the game's JSON records read through the save facade (roster,
// history, world save, each key's typed read), a raw SQLite row of any shape
// read and kept aside, or the browser store's text form.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/backends/sqlite/sqlite_store.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/pref_codec.h"
#include "game/base/a_data_manager.h"
#include "game/framework/data_manager.h"

namespace {

void Records(const std::string& text) {
  // The store is the world's: each input gets a fresh one.
  cf::World world;
  auto store = std::make_shared<cf::MemoryStore>();
  store->setErrorSink([](const std::string&) {});
  cf::PlayerPrefs::SetBackend(store);
  cf::DataManager dm;
  for (const std::string& key :
       {cf::SaveKey::MONSTERS, cf::SaveKey::HISTORIQUEMONSTERS, cf::SaveKey::GAMESAVE, cf::SaveKey::LOOP})
    store->SetString(cf::StoredKey(key), text);
  (void)dm.DataMonsterExist();
  (void)dm.GetDataMonster();
  (void)dm.DataHistoMonsterExist();
  (void)dm.GetHistoMonster();
  (void)dm.SaveGameExist();
  (void)dm.GetSaveGame();
  (void)dm.GetLoopNumber();
}

// Bytes to a row: a type tag, then which column holds what.
void Row(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<cf::SqliteStore> store = [] {
    std::string error;
    auto s = cf::SqliteStore::Open(":memory:", &error);
    s->setErrorSink([](const std::string&) {});
    return s;
  }();
  if (size < 3) return;
  sqlite3* db = store->handle();
  sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES('K', ?1, ?2, ?3, ?4)", -1, &put, nullptr);
  const int tag = static_cast<std::int8_t>(data[0]) % 5;
  const std::uint8_t shape = data[1];
  const char* rest = reinterpret_cast<const char*>(data + 2);
  const int n = static_cast<int>(size - 2);
  std::int64_t number = 0;
  std::memcpy(&number, rest, std::min<std::size_t>(sizeof number, size - 2));
  if (shape & 1)
    sqlite3_bind_text(put, 1, rest, n, SQLITE_TRANSIENT);
  else
    sqlite3_bind_int(put, 1, tag);
  if (shape & 2)
    sqlite3_bind_int64(put, 2, number);
  else if (shape & 4)
    sqlite3_bind_text(put, 2, rest, n, SQLITE_TRANSIENT);
  if (shape & 8) sqlite3_bind_double(put, 3, static_cast<double>(number) / 3.0);
  if (shape & 16)
    sqlite3_bind_text(put, 4, rest, n, SQLITE_TRANSIENT);
  else if (shape & 32)
    sqlite3_bind_blob(put, 4, rest, n, SQLITE_TRANSIENT);
  sqlite3_step(put);
  sqlite3_finalize(put);
  (void)store->GetInt("K");
  (void)store->GetFloat("K");
  (void)store->GetString("K");
  (void)store->GetValue("K");
  (void)store->KeepAside("K");
}

void Codec(const std::string& text) {
  std::optional<cf::PrefValue> v = cf::DecodePrefValue(text);
  if (!v) return;
  // What decodes encodes to a form that decodes to the same value.
  std::optional<cf::PrefValue> again = cf::DecodePrefValue(cf::EncodePrefValue(*v));
  if (!again || again->index() != v->index()) __builtin_trap();
  if (const std::string* s = std::get_if<std::string>(&*v); s && std::get<std::string>(*again) != *s) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Damage is logged on every read of it: a fuzzer finds it on nearly every input.
  static const bool quiet = [] {
    cf::Debug::SetSink([](cf::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: Records(text); break;
    case 1: Row(data + 1, size - 1); break;
    default: Codec(text); break;
  }
  return 0;
}
