#include "platform/gfx/Stats.h"

#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"

namespace gfx {

GpuMemory Stats::LiveGpuMemory() {
  GpuMemory out;
  // Read by the debug window's icon every GUI pass: walk the registry without copying it.
  engine::Objects::ForEach([&out](engine::Object* o) {
    if (auto* rt = dynamic_cast<RenderTexture*>(o))
      out.renderTextures += static_cast<std::int64_t>(rt->gpuBytes());
    else if (auto* t = dynamic_cast<Texture*>(o))
      out.textures += static_cast<std::int64_t>(t->gpuBytes());
    else if (auto* m = dynamic_cast<Mesh*>(o))
      out.meshBuffers += static_cast<std::int64_t>(m->gpuBytes());
  });
  return out;
}

}  // namespace gfx
