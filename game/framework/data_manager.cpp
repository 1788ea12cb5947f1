/*
 * Gives the save keys typed reads and writes through ADataManager. Nothing is cached here, so
 * every getter goes back to the store. Records that cannot be read come back empty, and the
 * matching Exist methods tell that apart from a record saved empty.
 */
#include "game/framework/data_manager.h"

#include <algorithm>

#include "game/base/a_data_manager.h"
#include "game/framework/badge_data_manager.h"

namespace cf {

namespace {
// The history's species ids, each held in the int range as the records are.
struct StoredIds {
  std::vector<int> ids;
};

void from_json(const Json& j, StoredIds& out) {
  if (!j.is_array()) throw Json::type_error::create(302, "the history must be a list", &j);
  out.ids.clear();
  // Each id goes through StoredInt instead of a plain conversion to a vector of int, so the range
  // rule holds for every element.
  for (const Json& v : j) out.ids.push_back(StoredInt(v));
}

// A loop count beyond this is damage: the wild level bonus is 90 a loop.
constexpr int kMaxLoop = 100000;
}  // namespace

void DataManager::SaveGame(const DataGame& data) { ADataManager::SetObject(GAMESAVE, data); }

DataGame DataManager::GetSaveGame() { return ADataManager::GetObject<DataGame>(GAMESAVE, "{}").value_or(DataGame{}); }

bool DataManager::SaveGameExist() {
  // Both tests matter. An empty object is a valid DataGame, so without HasKey a missing save, read
  // through the "{}" default, could count as existing; has_value then rules out a damaged one.
  return ADataManager::HasKey(GAMESAVE) && ADataManager::GetObject<DataGame>(GAMESAVE, "{}").has_value();
}

void DataManager::SetHistoMonster(const std::vector<int>& list) { ADataManager::SetObject(HISTORIQUEMONSTERS, list); }

std::vector<int> DataManager::GetHistoMonster() {
  return ADataManager::GetObject<StoredIds>(HISTORIQUEMONSTERS, "{}").value_or(StoredIds{}).ids;
}

bool DataManager::DataHistoMonsterExist() {
  return ADataManager::HasKey(HISTORIQUEMONSTERS) &&
         ADataManager::GetObject<StoredIds>(HISTORIQUEMONSTERS, "{}").has_value();
}

void DataManager::SetDataMonster(const std::vector<DataMonster>& list) { ADataManager::SetObject(MONSTERS, list); }

std::vector<DataMonster> DataManager::GetDataMonster() {
  return ADataManager::GetObject<std::vector<DataMonster>>(MONSTERS, "{}").value_or(std::vector<DataMonster>{});
}

bool DataManager::DataMonsterExist() {
  return ADataManager::HasKey(MONSTERS) &&
         ADataManager::GetObject<std::vector<DataMonster>>(MONSTERS, "{}").has_value();
}

bool DataManager::IsFirstLaunch() { return ADataManager::GetBool(FIRSTLAUNCH, DEFAULT_LAUNCH); }
// Until this is written the default of true applies, so a new store counts as a first launch.
void DataManager::SetFistLaunch() { ADataManager::SetBool(FIRSTLAUNCH, false); }

int DataManager::GetLevel() { return ADataManager::GetInt(LEVEL, DEFAULT_LEVEL); }

int DataManager::NextLevel() {
  int v = GetLevel() + 1;
  ADataManager::SetInt(LEVEL, v);
  return v;
}

int DataManager::PrevLevel() {
  // Level 1 is the floor: stepping back from 1 writes 1 again.
  int v = std::max(DEFAULT_LEVEL, GetLevel() - 1);
  ADataManager::SetInt(LEVEL, v);
  return v;
}

std::string DataManager::GetPseudo() { return ADataManager::GetString(PSEUDO, "Player"); }
void DataManager::SetPseudo(const std::string& pseudo) { ADataManager::SetString(PSEUDO, pseudo); }
int DataManager::GetNumCharacter() { return ADataManager::GetInt(NUMCHARACTER, -1); }
void DataManager::SetNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER, num); }
// Each character has its own key, the base key followed by its number, so 3 is stored under
// NUMCHARACTER's text plus "3". The bare key holds the number given to SetNumCharacter.
void DataManager::UnlockNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER + std::to_string(num), 1); }

bool DataManager::IsUnlockNumCharacter(int num) {
  // Character 0 is always unlocked. This query therefore writes to the store, whichever number is
  // asked about.
  UnlockNumCharacter(0);
  return ADataManager::GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

void DataManager::AddLoop() {
  // The sum starts from the clamped count, so a stored -4 counts as 0 and becomes 1.
  ADataManager::SetInt(LOOP, GetLoopNumber() + 1);
  // A new loop starts without badges. It needs the reset method because SetNbBadges ignores a
  // lower value.
  if (badgeDataManager) badgeDataManager->ResetNbBadges();
}

// Clamped on every read, so callers get 0 to 100000 whatever the store holds.
int DataManager::GetLoopNumber() { return std::clamp(ADataManager::GetInt(LOOP, 0), 0, kMaxLoop); }

}  // namespace cf
