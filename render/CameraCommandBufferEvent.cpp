/*
 * Keeps five process-wide lists of command buffers, one per camera stage, and passes a stage's
 * buffers to the renderer on request. The other methods all reach their list through
 * GetCommandBufferList, which answers an unknown stage with a logged error and null. A buffer is
 * taken from CommandBufferPool when added and returned when removed.
 */
#include "render/CameraCommandBufferEvent.h"

#include <algorithm>
#include <array>

#include "platform/engine/EngineLog.h"
#include "render/CommandBufferPool.h"
#include "render/ScriptableRender.h"

namespace render {

namespace {
struct StageLists {
  // mainShadowBuffers, afterOpaqueBuffers, beforeTransParentBuffers, transParentBuffers,
  // beforeUIBuffers, in the order of the stage values.
  std::array<std::vector<gfx::CommandBuffer*>, 5> lists;
  StageLists() {
    for (auto& l : lists) l.reserve(CameraCommandBufferEvent::kInitialCapacity);
  }
};
StageLists& stages() {
  static auto* s = new StageLists();  // process lifetime, like the buffers' owners
  return *s;
}
}  // namespace

std::vector<gfx::CommandBuffer*>* CameraCommandBufferEvent::GetCommandBufferList(
    CommandBufferEventType bufferEvent) {
  // An enum variable can hold a value outside its enumerators, so the index is checked: 4 is the
  // last stage, 5 is refused.
  int index = static_cast<int>(bufferEvent);
  if (index < 0 || index >= static_cast<int>(stages().lists.size())) {
    engine::EngineLog::Error("No such CommandBufferEvent!");
    return nullptr;
  }
  return &stages().lists[index];
}

gfx::CommandBuffer* CameraCommandBufferEvent::AddCommandBuffer(std::string name,
                                                               CommandBufferEventType bufferEvent) {
  auto* list = GetCommandBufferList(bufferEvent);
  // Checked before the pool is asked, so an unknown stage takes no buffer.
  if (!list) return nullptr;
  gfx::CommandBuffer* buffer = CommandBufferPool::Get(std::move(name));
  list->push_back(buffer);
  return buffer;
}

void CameraCommandBufferEvent::RemoveCommandBuffer(gfx::CommandBuffer*& command,
                                                   CommandBufferEventType bufferEvent) {
  auto* list = GetCommandBufferList(bufferEvent);
  if (!list || !command) return;
  auto it = std::find(list->begin(), list->end(), command);
  if (it == list->end()) {
    // Pooling it now would hand it to a new owner while another stage still runs it.
    engine::EngineLog::Error("CommandBuffer \"" + command->name() + "\" is not registered under " +
                             std::to_string(static_cast<int>(bufferEvent)) +
                             "; it was not removed");
    return;
  }
  // Leaves the list before it enters the pool, so the stage can't run a buffer that has a new
  // owner. The others keep their order.
  list->erase(it);
  CommandBufferPool::Release(command);
  command = nullptr;
}

void CameraCommandBufferEvent::ExecuteCommandBuffers(ScriptableRender& renderer,
                                                     CommandBufferEventType bufferEvent) {
  auto* list = GetCommandBufferList(bufferEvent);
  if (!list) return;
  // Buffers of this stage must not be added or removed during the loop, as that would invalidate
  // its iterators.
  for (gfx::CommandBuffer* buffer : *list) renderer.CommitCommandBuffer(*buffer, false);
}

bool CameraCommandBufferEvent::HasCommandBuffers(CommandBufferEventType bufferEvent) {
  auto* list = GetCommandBufferList(bufferEvent);
  return list && !list->empty();
}

}  // namespace render
