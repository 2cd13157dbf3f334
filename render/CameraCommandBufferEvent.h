#pragma once

#include <string>
#include <vector>

#include "platform/gfx/CommandBuffer.h"

namespace render {

class ScriptableRender;

enum class CommandBufferEventType {
  MainShadow = 0,
  AfterOpaque = 1,
  BeforeTransParent = 2,
  TransParent = 3,
  BeforeUI = 4,
};

// Command buffers that code outside the pipeline runs at fixed stages of every camera. The
// lists belong to the process and outlive any pipeline; the buffers belong to whoever added them.
class CameraCommandBufferEvent {
 public:
  static constexpr int kInitialCapacity = 10;

  // A pooled buffer under `name`, registered for the stage; null for a stage that does not exist.
  static gfx::CommandBuffer* AddCommandBuffer(std::string name, CommandBufferEventType bufferEvent);
  // Takes the buffer out of the stage and gives it back to the pool; `command` becomes null.
  // A buffer that the stage does not hold is left alone (it may still run under another stage).
  static void RemoveCommandBuffer(gfx::CommandBuffer*& command, CommandBufferEventType bufferEvent);
  // Runs every buffer of the stage through the renderer, in the order of addition, uncleared.
  static void ExecuteCommandBuffers(ScriptableRender& renderer, CommandBufferEventType bufferEvent);
  // True when the stage holds at least one buffer.
  static bool HasCommandBuffers(CommandBufferEventType bufferEvent);

 private:
  static std::vector<gfx::CommandBuffer*>* GetCommandBufferList(CommandBufferEventType bufferEvent);
};

}  // namespace render
