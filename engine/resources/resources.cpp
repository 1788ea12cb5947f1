/*
 * Keeps a sorted table from path to asset in the current world and answers loads and folder
 * listings from it. Register stores a finished asset; RegisterLazy stores a maker that LoadAsset
 * runs on demand, keeping its result in the entry. LoadAllAssets and CountNumbered both start from
 * the paths List returns.
 */
#include "engine/resources/resources.h"

#include <map>

#include "engine/core/world.h"

namespace cf::Resources {
namespace {
struct Entry {
  std::shared_ptr<Asset> asset;
  std::function<std::shared_ptr<Asset>()> make;
};
// Each run registers its packaged resources in its own world: what a test adds
// or replaces ends with it, and assets made on first load are the run's.
struct Registry : WorldModule {
  explicit Registry(World&) {}
  std::map<std::string, Entry, std::less<>> table;
  std::size_t loads = 0;
};
Registry& Current() { return World::Current().Module<Registry>(); }
std::map<std::string, Entry, std::less<>>& Table() { return Current().table; }

std::string NameOf(const std::string& path) {
  auto p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}
// The closing slash keeps "Sounds" from matching "SoundsOld/a"; an empty folder stays empty and so
// matches every path.
std::string FolderPrefix(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}
}  // namespace

void Register(const std::string& path, std::shared_ptr<Asset> asset) {
  if (asset && asset->name.empty()) asset->name = NameOf(path);
  Table()[path] = Entry{std::move(asset), {}};
}

void RegisterLazy(const std::string& path, std::function<std::shared_ptr<Asset>()> make) {
  Table()[path] = Entry{nullptr, std::move(make)};
}

bool Exists(const std::string& path) { return Table().count(path) != 0; }
void Unregister(const std::string& path) { Table().erase(path); }
void Clear() { Table().clear(); }

std::shared_ptr<Asset> LoadAsset(const std::string& path) {
  auto it = Table().find(path);
  if (it == Table().end()) return nullptr;
  // Counts each load that finds an entry, repeats and null results included.
  ++Current().loads;
  Entry& e = it->second;
  if (!e.asset && e.make) {
    // A null result is not remembered, so the next load calls make again. make may register other
    // paths, since map references survive insertion, but must not replace or erase this one: e and
    // the running function live in the entry.
    e.asset = e.make();
    if (e.asset && e.asset->name.empty()) e.asset->name = NameOf(path);
  }
  return e.asset;
}

std::vector<std::string> List(const std::string& folder) {
  std::string pre = FolderPrefix(folder);
  std::vector<std::string> out;
  // Sorted keys put all matches side by side, so the first mismatch ends the scan.
  for (auto it = Table().lower_bound(pre); it != Table().end() && it->first.compare(0, pre.size(), pre) == 0; ++it)
    out.push_back(it->first);
  return out;
}

std::vector<std::shared_ptr<Asset>> LoadAllAssets(const std::string& folder) {
  std::vector<std::shared_ptr<Asset>> out;
  // List returns copies, so makers that add entries don't disturb this loop.
  for (auto& p : List(folder))
    if (auto a = LoadAsset(p)) out.push_back(a);
  return out;
}

int CountNumbered(const std::string& folder, const std::string& prefix) {
  // Assets may sit in subfolders: match on the asset name under the folder.
  std::vector<std::string> names;
  for (auto& p : List(folder)) names.push_back(NameOf(p));
  int n = 0;
  for (;; ++n) {
    // With M0, M1 and M3 present, M2 is missing and the result is 2.
    std::string want = prefix + std::to_string(n);
    bool found = false;
    for (auto& nm : names)
      if (nm == want) {
        found = true;
        break;
      }
    if (!found) return n;
  }
}

std::size_t loadCount() { return Current().loads; }

}  // namespace cf::Resources
