#include "engine/core/object.h"

#include <atomic>

#include "engine/core/world.h"

namespace cf {
namespace {
// Objects made outside every world (assets a tool makes, looks built on a
// worker thread) are numbered apart, below zero, so they never share an id
// with an object of a run.
std::atomic<int> g_ownerlessId{-1};

int NewId() {
  if (World* w = World::CurrentOrNull()) return w->TakeObjectId();
  return g_ownerlessId.fetch_sub(1, std::memory_order_relaxed);
}
}  // namespace

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(NewId()) { life_->object = this; }

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

}  // namespace cf
