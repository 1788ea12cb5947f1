/*
 * Chooses the path of the preference database and opens a store on it. StorePathFromArgs looks at
 * the command line and falls back to DefaultStorePath, which looks at the environment. An empty
 * string means no usable folder was found, and a SQLite build of OpenStore turns it into an error.
 */
#include "engine/storage/store_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/storage/memory_store.h"
#if defined(CF_HAVE_SQLITE)
#include "engine/storage/backends/sqlite/sqlite_store.h"
#endif

namespace cf {

namespace {
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

constexpr const char* kStoreFile = "critterfield/critterfield.db";
}  // namespace

std::string DefaultStorePath() {
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') {
    // Both "/data" and "/data/" end up as "/data/critterfield/critterfield.db".
    if (xdg.back() != '/') xdg += '/';
    return xdg + kStoreFile;
  }
  std::string home = Env("HOME");
  if (home.empty()) return std::string();
  if (home.back() != '/') home += '/';
  return home + ".local/share/" + kStoreFile;
}

std::string StorePathFromArgs(int argc, const char* const* argv, std::string* error) {
  static constexpr char kFlag[] = "--store";
  // Without the terminating zero this is 7, so in "--store=x" the '=' is at index 7 and the value
  // starts at 8.
  static constexpr std::size_t kFlagLen = sizeof(kFlag) - 1;
  std::string chosen;
  bool found = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    if (std::strcmp(arg, kFlag) == 0) {
      // The increment consumes the value, so it is not examined as an argument of its own; when
      // the flag comes last, value stays null.
      if (i + 1 < argc) value = argv[++i];
    } else if (std::strncmp(arg, kFlag, kFlagLen) == 0 && arg[kFlagLen] == '=') {
      value = arg + kFlagLen + 1;
    } else {
      continue;
    }
    // An empty later flag keeps the earlier choice: "--store a --store=" sets the error and still
    // returns "a".
    if (value && value[0] != '\0') {
      chosen = value;
      found = true;
    } else if (error) {
      *error = "--store needs a path (or :memory:)";
    }
  }
  return found ? chosen : DefaultStorePath();
}

std::shared_ptr<PrefStore> OpenStore(const std::string& pathOrMemory, std::string* error) {
#if defined(CF_HAVE_SQLITE)
  if (pathOrMemory.empty()) {
    if (error) *error = "no store path (no --store, XDG_DATA_HOME or HOME)";
    return nullptr;
  }
  bool notOurs = false;
  std::string why;
  std::shared_ptr<PrefStore> store = SqliteStore::Open(pathOrMemory, &why, &notOurs);
  if (store) return store;
  if (notOurs) {
    if (error) *error = why;
    return nullptr;
  }
  // The file is fine but the machine will not let us use it: play on unsaved, loudly.
  auto unsaved = std::make_shared<UnsavedStore>(why);
  unsaved->ReportError(why + "; playing on without saving");
  return unsaved;
#else
  static bool said = false;
  if (!said) {
    said = true;
    std::fprintf(stderr, "pref store: built without SQLite, keeping preferences in memory (not %s)\n",
                 pathOrMemory.c_str());
  }
  (void)error;
  return std::make_shared<MemoryStore>();
#endif
}

}  // namespace cf
