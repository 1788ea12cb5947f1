// The map scenes of the world chain.
#include "content/content.h"
#include "engine/core/engine.h"

namespace cf::content {

namespace {
void BuildMeadow(Scene&) {
  GameObject* ground = GameObject::Create("Ground");
  ground->layer = 19;
}
}  // namespace

void AddMapScenes(BuildList& list) { list.push_back({"Map0", BuildMeadow}); }

}  // namespace cf::content
