#pragma once
// Where the preference store lives, and opening it.
#include <memory>
#include <string>

#include "engine/storage/pref_store.h"

namespace cf {

// The path that selects an in-memory store instead of a file.
inline constexpr const char* kMemoryStorePath = ":memory:";

// $XDG_DATA_HOME/critterfield/critterfield.db, else $HOME/.local/share/critterfield/critterfield.db.
// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Empty when
// neither variable gives a usable folder.
std::string DefaultStorePath();

// The value of the last "--store PATH" or "--store=PATH" argument, else DefaultStorePath().
// A "--store" with no or an empty value sets *error (when given) and is otherwise ignored.
std::string StorePathFromArgs(int argc, const char* const* argv, std::string* error = nullptr);

// Opens the store at path (kMemoryStorePath for one in memory). Without SQLite in the
// build this is always a MemoryStore, said once on stderr. Null with *error set when
// the file is not the game's (not a database, damaged, another program's database):
// it is refused and never touched. When the machine will not let the game use the
// place (a read-only folder, a full disk) the game plays on: an UnsavedStore whose
// every write fails with the reason, so the loss is counted and shown. A file that
// can only be read opens read-only, with the saved progress and failing writes.
std::shared_ptr<PrefStore> OpenStore(const std::string& pathOrMemory, std::string* error);

}  // namespace cf
