#pragma once
// The painted backdrop of the home screen: sky, sun, clouds, rolling hills
// and the title, all from drawn shapes.
namespace cf {
class Transform;
}

namespace cf::content::visuals {

// Adds the backdrop and title as the first children of `home` (behind its buttons).
void DressHome(Transform* home);

}  // namespace cf::content::visuals
