#pragma once
#include "engine/core/prefab.h"
#include "engine/core/scene.h"

#include <string>

namespace cf {
class Game;
class MenuHome;
class NvSceneManager;
class Player;
class MenuBattle;
class MenuGame;
class UiJoystick;
}  // namespace cf

namespace cf::content {
// Registers every packaged resource of the game in the current world's registry.
void RegisterResources();
// The game's scenes: the main scene first, then the maps "Map0", "Map1", ...
BuildList GameBuildList();

inline constexpr const char* kMainScene = "Main";

// Parts of the build list, each in its own file.
void BuildMainScene(Scene& scene);
void RegisterServicesPrefab();
// Every sound effect under "Sounds/Effects" and the music under "Sounds/Musics".
void RegisterSounds();
void AddMapScenes(BuildList& list);
// The status widget over every monster ("Templates/MonsterWidget").
void RegisterMonsterWidget();
// The battle menu's four potion buttons, under the in-game screen.
MenuBattle* BuildBattleMenu(MenuGame* menuGame);
// The team and storage menu, the evolution screen and the register, with their HUD buttons.
void BuildCollectionMenus(Game* game, Player* player);

// Safe areas for the HUD and fight panel, modal full-screen panels, and the
// "turn your phone" card; run once the menus exist.
void FitMenusToScreen(Game* game);
// Every full-screen menu's controls and texts inside the safe area, their
// backgrounds still to the screen's edges; run once every menu exists.
void KeepMenusInSafeArea(Game* game, Player* player);
// The loading screen's map name and the arrival banner (name, wild levels).
void BuildArrivalTexts(Game* game, NvSceneManager* loader);
std::string MapTitleOf(const std::string& scene);
// The home screen's partner line and team icons.
void BuildHomeTeam(MenuHome* home);

// The fight marks of a monster body: ring, hit flash, damage numbers, the
// status widget's place in a fight.
void AddFighterMarks(GameObject& root, Transform* widgetHolder);

// The avatar: its template (one per process) and the physics layer of its
// colliders; the on-screen joystick that walks it, as a full-screen touch area.
inline constexpr int kPlayerLayer = 8;
inline constexpr float kAvatarWalkCycle = 0.8f;
PrefabRef AvatarTemplate();
UiJoystick* BuildJoystick(Transform* parent);
}  // namespace cf::content
