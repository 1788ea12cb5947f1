#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.h"

namespace cf {

// The packaged-resource registry: path -> asset, one per world. Content
// registers its assets in each run's world; the game loads them by path
// ("Monster/Monster7"). Reaching it with no world current throws.
// A missing path, or an asset of another kind, loads as nothing.
namespace Resources {

void Register(const std::string& path, std::shared_ptr<Asset> asset);
// An asset made on first load (and kept afterwards).
void RegisterLazy(const std::string& path, std::function<std::shared_ptr<Asset>()> make);
bool Exists(const std::string& path);
void Unregister(const std::string& path);
void Clear();

std::shared_ptr<Asset> LoadAsset(const std::string& path);
template <typename T>
std::shared_ptr<T> Load(const std::string& path) {
  return std::dynamic_pointer_cast<T>(LoadAsset(path));
}
// Every asset of kind T directly or indirectly under folder ("Sounds/Effects"), sorted by path.
std::vector<std::shared_ptr<Asset>> LoadAllAssets(const std::string& folder);
template <typename T>
std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
  std::vector<std::shared_ptr<T>> out;
  for (auto& a : LoadAllAssets(folder))
    if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(t);
  return out;
}
// Paths under a folder (sorted), for content tools such as species counting.
std::vector<std::string> List(const std::string& folder);
// Counts up from 0 while folder + prefix + n exists: the first missing number.
int CountNumbered(const std::string& folder, const std::string& prefix);
std::size_t loadCount();

}  // namespace Resources
}  // namespace cf
