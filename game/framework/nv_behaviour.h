#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/touch_keyboard.h"
#include "engine/core/world_slot.h"

namespace cf {

class Game;
class AGame;
class DataManager;
class ResourcesManager;
class Player;
class Cam;
class NVManager;
class Camera;

// Base of every game component. It is the service locator (static slots filled
// by a search of the loaded scenes on creation, in which each service claims its
// own slot), tells a real destruction from the tear-down at quit, and offers
// delayed callbacks and screen scale factors.
class NVBehaviour : public Component {
 public:
  // Static service slots, kept by the current world: each run (each test) has
  // its own and starts with them empty. A slot reads empty once its service is
  // destroyed (its scene unloaded); the game never clears one. A slot is the
  // one place its service is kept: NVMANAGER is NVManager::instance, and a
  // singleton's Instance() is its own slot of the same kind.
  static inline WorldSlot<Game> GAME;
  // The same game, as the layers below it see it.
  static inline WorldSlot<AGame> AGAME;
  static inline WorldSlot<DataManager> DATAMANAGER;
  static inline WorldSlot<ResourcesManager> RESOURCESMANAGER;
  static inline WorldSlot<NVManager> NVMANAGER;
  static inline WorldSlot<Player> PLAYER;
  static inline WorldSlot<Cam> CAM;

  Game* game() const { return GAME.get(); }
  DataManager* dataManager() const { return DATAMANAGER.get(); }
  ResourcesManager* resourcesManager() const { return RESOURCESMANAGER.get(); }
  NVManager* nvManager() const { return NVMANAGER.get(); }
  Player* player() const { return PLAYER.get(); }
  Cam* cam() const { return CAM.get(); }

  // On creation: the service search. Subclasses that override it call it first.
  void Awake() override;
  // Called by the search for each component of the loaded scenes, depth first
  // from each root: a service fills its own slot here when it is still empty,
  // so this base never needs to know the services' types.
  virtual void ClaimServiceSlot() {}
  // True when the five scene services are all present.
  static bool IsInit();
  // At quit: sets isQuitting. Overrides set it first (call this), then save.
  void OnApplicationQuit() override;
  // Calls OnDestroyNotQuitting unless the application is quitting.
  void OnDestroy() override;
  virtual void OnDestroyNotQuitting() {}

  // Runs lambda once after delay seconds (real time when unscaleTIme), on a
  // later frame at the earliest. Owned by this component: it never runs if the
  // object is deactivated or destroyed first.
  void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

  // Screen size over the portrait reference 1248 x 2688.
  static float ScreenScaleW();
  static float ScreenScaleH();

  void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                    TouchScreenKeyboard::Type keyboardType = TouchScreenKeyboard::Type::Default,
                    bool autocorrection = false, bool multiline = false, bool secure = false, bool alert = false,
                    const std::string& textPlaceholder = "", int characterLimit = 0);

 protected:
  // For ClaimServiceSlot: the first one found keeps the slot.
  template <typename T>
  static void Claim(WorldSlot<T>& slot, T* self) {
    if (!slot) slot = Ref<T>(self);
  }

  bool isQuitting = false;

 private:
  Task _InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme);
  Task WaitKeyboardDone();
  std::shared_ptr<TouchScreenKeyboard> _keyboard;
  std::function<void(const std::string&)> _keyboardAction;
};

// The main camera holder.
class Cam : public NVBehaviour {
 public:
  Ref<Camera> nvCamera;
  void ClaimServiceSlot() override { Claim(CAM, this); }
};

// A component with direct access to the preference store under raw keys.
class Module : public NVBehaviour {
 public:
  int GetInt(const std::string& name, int def);
  void SetInt(const std::string& name, int value);
  float GetFloat(const std::string& name, float def);
  void SetFloat(const std::string& name, float value);
  std::string GetString(const std::string& name, const std::string& def);
  void SetString(const std::string& name, const std::string& value);
};

// A module that registers itself as the one instance of its class in its
// world; a second one destroys its own component on creation.
template <typename T>
class ISingleton : public Module {
 public:
  static T* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.reset(); }

  void Awake() override {
    NVBehaviour::Awake();
    if (instance_) {
      cf::Destroy(this);
      return;
    }
    instance_ = Ref<T>(static_cast<T*>(this));
  }
  void OnDestroy() override {
    NVBehaviour::OnDestroy();
    if (instance_.get() == static_cast<T*>(this)) ResetInstance();
  }

 private:
  static inline WorldSlot<T> instance_;
};

// Base of every screen and panel.
class AMenu : public NVBehaviour {
 public:
  // Activates the menu's own object.
  virtual void Display();
  // Deactivates it.
  virtual void Hide();
};

}  // namespace cf
