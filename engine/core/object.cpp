#include "engine/core/object.h"

namespace cf {
namespace {
int g_nextId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(g_nextId++) { life_->object = this; }

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

}  // namespace cf
