/*
 * Ties the ImGui context's lifetime to the frame loop's GUI pass. Install creates and configures
 * the context before it registers the pass callbacks, so no pass runs without one; Uninstall takes
 * the callbacks out first and destroys the context afterwards. The font path and the context
 * pointer live in one process-wide Host, everything else in the shared State, whose installed flag
 * guards both calls.
 */
#include "platform/gui/GuiHost.h"

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/ImmediateGuiRenderer.h"
#include "platform/gui/internal/Host.h"

namespace gui {
namespace detail {
State& state() {
  static State* s = new State();
  return *s;
}
}  // namespace detail

using namespace detail;

namespace {

struct Host {
  std::string fontFile = engine::Application::kSystemFontFile;
  ImGuiContext* context = nullptr;
};

Host& host() {
  static Host* h = new Host();
  return *h;
}

}  // namespace

void GuiHost::Install() {
  Host& h = host();
  State& s = state();
  if (s.installed) return;
  IMGUI_CHECKVERSION();
  h.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.ConfigInputTextCursorBlink = false;
  io.GetClipboardTextFn = GetClipboard;
  io.SetClipboardTextFn = SetClipboard;
  SetUpStyle();
  MapKeys();
  ResetInput();
  s.installed = true;
  s.skin = DefaultSkin();
  OpenAtlas(h.fontFile);
  engine::FrameLoop::GuiPassHost pass;
  pass.passes = RunPasses;
  pass.beforeEach = BeginComponent;
  pass.afterThrow = UnwindAll;
  engine::FrameLoop::SetGuiPassHost(std::move(pass));
}

void GuiHost::Uninstall() {
  Host& h = host();
  State& s = state();
  if (!s.installed) return;
  engine::FrameLoop::SetGuiPassHost({});
  gfx::ImmediateGuiRenderer::Shutdown();
  ImGui::DestroyContext(h.context);
  h.context = nullptr;
  CloseAtlas();
  ResetInput();
  // Assigning a fresh State would drop the clipboard text, so it is carried across. The font path
  // needs no such care because it lives in Host.
  std::string clipboard = std::move(s.clipboard);
  s = State();
  s.clipboard = std::move(clipboard);  // the system's, not the GUI's
}

bool GuiHost::installed() {
  return state().installed;
}

void GuiHost::SetFontFile(std::string path) {
  Host& h = host();
  h.fontFile = std::move(path);
  // Before Install the path is only stored; Install opens the atlas with it.
  if (state().installed) ChangeFont(h.fontFile);
}

const std::string& GuiHost::fontFile() {
  return host().fontFile;
}

}  // namespace gui
