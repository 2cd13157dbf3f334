// The passes of a frame: every live component's OnGui once per GUI event, the last pass drawn.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImmediateGuiRenderer.h"
#include "platform/gui/internal/Host.h"

namespace gui::detail {
namespace {

constexpr float kEventPassDelta = 1e-5f;  // ImGui wants time to pass in every frame

void LogRecovery(void*, const char* fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  engine::EngineLog::Warning(std::string("GUI: ") + line);
}

void RunPass(EventType type, KeyCode key, float delta) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(1, engine::Screen::width())),
                          static_cast<float>(std::max(1, engine::Screen::height())));
  io.DeltaTime = std::max(delta, kEventPassDelta);
  ImGui::NewFrame();
  BeginPass(type);
  state().event.keyCode_ = key;
  engine::FrameLoop::RunOnGuiOfAll();
  EndPass();
  // Our own stack is unwound; anything ImGui still holds open is closed here, not asserted on.
  ImGui::ErrorCheckEndFrameRecover(LogRecovery);
  if (type != EventType::Repaint) {
    ImGui::EndFrame();
    return;
  }
  ImGui::Render();
  gfx::ImmediateGuiRenderer::Render(ImGui::GetDrawData());
}

}  // namespace

void RunPasses() {
  GrowAtlasIfNeeded();
  if (gfx::Device::started()) gfx::ImmediateGuiRenderer::Init();
  const std::vector<PassEvent>& events = CollectEvents();
  // Hover follows a pointer that moved without a button change; a drag moves in its own pass.
  ImGuiIO& io = ImGui::GetIO();
  if (events.empty() || events.front().type != EventType::MouseDrag) FollowPointer();
  RunPass(EventType::Layout, KeyCode::None, engine::Time::unscaledDeltaTime());
  for (const PassEvent& e : events) {
    ApplyEvent(e);
    RunPass(e.type, e.key, kEventPassDelta);
  }
  io.MouseWheel = 0;
  RunPass(EventType::Repaint, KeyCode::None, kEventPassDelta);
}

}  // namespace gui::detail
