#pragma once
#include <string>

#include "engine/core/object.h"

namespace cf {

// A packaged resource: a template, a sprite, a clip, a data asset. Its name is
// the last part of its path.
class Asset : public Object {
 public:
  std::string name;
};

}  // namespace cf
