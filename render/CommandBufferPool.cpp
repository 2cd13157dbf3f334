#include "render/CommandBufferPool.h"

namespace render {

ObjectPool<gfx::CommandBuffer>& CommandBufferPool::bufferPool() {
  // Never destroyed: passes may give their buffers back during static teardown.
  static auto* pool = new ObjectPool<gfx::CommandBuffer>(
      nullptr, [](gfx::CommandBuffer& b) { b.Clear(); }, true);
  return *pool;
}

const ObjectPool<gfx::CommandBuffer>& CommandBufferPool::pool() {
  return bufferPool();
}

gfx::CommandBuffer* CommandBufferPool::Get(std::string name) {
  gfx::CommandBuffer* buffer = bufferPool().Get();
  buffer->SetName(std::move(name));
  return buffer;
}

void CommandBufferPool::Release(gfx::CommandBuffer* buffer) {
  bufferPool().Release(buffer);
}

}  // namespace render
