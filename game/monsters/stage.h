#pragma once

namespace cf {

class GameObject;

// The 3D stages of the evolution screen and the register's preview.
namespace stage {
// Back to the pivot's rest pose, then one turn about the world's vertical
// axis every 5 s, without end.
void SpinPivot(GameObject* pivot);
// Destroys every model standing on the spawn point (at the end of the frame).
void ClearSpawn(GameObject* spawn);
}  // namespace stage

}  // namespace cf
