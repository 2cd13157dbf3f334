#pragma once

#include <string>

#include "platform/gfx/CommandBuffer.h"
#include "render/ObjectPool.h"

namespace render {

// The one pool of command buffers: the renderer, every pass and the injection registry take
// theirs from here. A buffer comes back cleared.
class CommandBufferPool {
 public:
  static gfx::CommandBuffer* Get(std::string name);
  static void Release(gfx::CommandBuffer* buffer);
  // For tests and frame tools.
  static const ObjectPool<gfx::CommandBuffer>& pool();

 private:
  static ObjectPool<gfx::CommandBuffer>& bufferPool();
};

}  // namespace render
