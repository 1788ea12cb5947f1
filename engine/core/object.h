#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace cf {

class Object;

// Shared between an object and every handle to it; outlives the object so a
// handle can tell that its object is gone.
struct ObjectLife {
  Object* object = nullptr;
  bool alive = true;
};

// Thrown when code dereferences a handle whose object was destroyed. The world
// catches it around every callback and logs it, so one broken component does
// not take the frame down.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Base of everything the host owns: game objects, components, assets.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return id_; }
  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<ObjectLife>& life() const { return life_; }

 protected:
  // Called by the host when the object is destroyed; handles read as empty afterwards.
  void MarkDead() { life_->alive = false; }
  friend class World;

 private:
  std::shared_ptr<ObjectLife> life_;
  int id_;
};

// A handle to a host object that reads as empty once the object is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : life_(p ? p->life() : nullptr), ptr_(p) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  // The object, or nullptr when there is none or it was destroyed.
  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  template <typename U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  // True when this handle once pointed at something (destroyed or not).
  bool WasAssigned() const { return life_ != nullptr; }

  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <typename U>
  friend class Ref;
  T* Checked() const {
    T* p = get();
    if (!p) throw MissingReferenceError(ptr_ ? "handle to a destroyed object used" : "empty handle used");
    return p;
  }
  std::shared_ptr<ObjectLife> life_;
  T* ptr_ = nullptr;
};

}  // namespace cf
