#include "platform/gfx/Stats.h"

#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"

namespace gfx {

GpuMemory Stats::LiveGpuMemory() {
  GpuMemory out;
  for (engine::Object* o : engine::Objects::All()) {
    if (auto* rt = dynamic_cast<RenderTexture*>(o))
      out.renderTextures += static_cast<std::int64_t>(rt->gpuBytes());
    else if (auto* t = dynamic_cast<Texture*>(o))
      out.textures += static_cast<std::int64_t>(t->gpuBytes());
    else if (auto* m = dynamic_cast<Mesh*>(o))
      out.meshBuffers += static_cast<std::int64_t>(m->gpuBytes());
  }
  return out;
}

}  // namespace gfx
