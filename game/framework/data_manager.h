#pragma once
#include <string>
#include <vector>

#include "game/framework/data_game.h"
#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"
#include "game/base/data_monster.h"

namespace cf {

class InventoryItems;
class BadgeDataManager;

// The game's save keys, each with a typed accessor and its default. Every
// setter writes the store at once.
class DataManager : public NVBehaviour {
 public:
  void ClaimServiceSlot() override { Claim(DATAMANAGER, this); }
  static inline const std::string& PSEUDO = SaveKey::PSEUDO;
  static inline const std::string& LEVEL = SaveKey::LEVEL;
  static inline const std::string& NUMCHARACTER = SaveKey::NUMCHARACTER;
  static inline const std::string& FIRSTLAUNCH = SaveKey::FIRSTLAUNCH;
  static inline const std::string& MONSTERS = SaveKey::MONSTERS;
  static inline const std::string& HISTORIQUEMONSTERS = SaveKey::HISTORIQUEMONSTERS;
  static inline const std::string& GAMESAVE = SaveKey::GAMESAVE;
  static inline const std::string& LOOP = SaveKey::LOOP;
  static constexpr int DEFAULT_LEVEL = 1;
  static constexpr bool DEFAULT_LAUNCH = true;

  Ref<InventoryItems> inventoryItems;
  Ref<BadgeDataManager> badgeDataManager;

  int executionOrder() const override { return -1; }

  void SaveGame(const DataGame& data);
  // An empty record when absent, null or damaged.
  DataGame GetSaveGame();
  bool SaveGameExist();

  void SetHistoMonster(const std::vector<int>& list);
  std::vector<int> GetHistoMonster();
  // Present and readable (a damaged value counts as absent).
  bool DataHistoMonsterExist();

  void SetDataMonster(const std::vector<DataMonster>& list);
  std::vector<DataMonster> GetDataMonster();
  bool DataMonsterExist();

  bool IsFirstLaunch();
  void SetFistLaunch();
  int GetLevel();
  int NextLevel();
  int PrevLevel();
  std::string GetPseudo();
  void SetPseudo(const std::string& pseudo);
  int GetNumCharacter();
  void SetNumCharacter(int num);
  void UnlockNumCharacter(int num);
  bool IsUnlockNumCharacter(int num);
  void AddLoop();
  int GetLoopNumber();
};

}  // namespace cf
