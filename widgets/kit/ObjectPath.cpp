/*
 * Resolves relative object paths by climbing parents first, then searching down by name.
 */
#include "widgets/kit/ObjectPath.h"

#include <algorithm>

namespace widgets::kit {

engine::SceneObject* FindByRelativePath(engine::SceneObject* from, std::string_view path) {
  if (!from) return nullptr;
  engine::Transform* t = &from->transform();
  // "../../A" loses three characters per step and leaves "A". A final ".." has only two left,
  // hence the min.
  while (path.substr(0, 3) == "../" || path == "..") {
    t = t->parent();
    if (!t) return nullptr;
    path.remove_prefix(std::min<std::size_t>(3, path.size()));
  }
  if (path.empty() || path == ".") return t->sceneObject();
  engine::Transform* hit = t->Find(path);
  return hit ? hit->sceneObject() : nullptr;
}

void ResolveOnce(engine::SceneObject* from, engine::ObjectRef<engine::SceneObject>& ref,
                 std::string& path) {
  // An already filled `ref` wins, and its path is kept.
  if (ref || path.empty()) return;
  ref = FindByRelativePath(from, path);
  path.clear();
}

}  // namespace widgets::kit
