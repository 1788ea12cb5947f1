#include "content/content.h"

namespace cf::content {
void RegisterResources() {}
BuildList GameBuildList() { return {}; }
}  // namespace cf::content
