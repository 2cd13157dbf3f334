#pragma once

#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace widgets::kit {

// The object a template names by a path relative to `from`: each leading "../" steps up one
// parent, the rest goes down by child names; "" and "." are `from` itself. Null when missing.
engine::SceneObject* FindByRelativePath(engine::SceneObject* from, std::string_view path);

// Fills an empty `ref` from `path` (then forgets the path, so a miss is looked up once).
void ResolveOnce(engine::SceneObject* from, engine::ObjectRef<engine::SceneObject>& ref,
                 std::string& path);

}  // namespace widgets::kit
