#include "platform/gui/GuiHost.h"

#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>

#ifdef WRENHOLD_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImmediateGuiRenderer.h"
#include "platform/gui/internal/GuiState.h"

namespace gui {
namespace detail {
State& state() {
  static State* s = new State();
  return *s;
}
}  // namespace detail

using namespace detail;

namespace {

constexpr float kMinAtlasPixels = 16;
constexpr float kMaxAtlasPixels = 64;
constexpr float kEventPassDelta = 1e-5f;  // ImGui wants time to pass in every frame

// One GUI event of the frame.
struct PassEvent {
  EventType type = EventType::Layout;
  KeyCode key = KeyCode::None;
  engine::KeyCode engineKey = engine::KeyCode::None;
  ImVec2 pointer{0, 0};
  bool pointerDown = false;
  char32_t character = 0;
  float scroll = 0;
};

struct Host {
  std::string fontFile = engine::Application::kSystemFontFile;
  std::vector<unsigned char> fontData;
  bool fontLoaded = false;
  ImVector<ImWchar> extraGlyphs;  // beyond the default ranges, in the order they appeared
  ImVector<ImWchar> ranges;       // what the atlas was built with (it keeps a pointer)
  float atlasPixels = 20;
  bool atlasDirty = true;
  std::vector<PassEvent> events;
  bool pointerDown = false;
  ImVec2 pointer{0, 0};
  ImGuiContext* context = nullptr;
};

Host& host() {
  static Host* h = new Host();
  return *h;
}

// --- clipboard ---

bool SystemClipboard() {
#ifdef WRENHOLD_HAVE_SDL2
  return gfx::Device::windowed() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
#else
  return false;
#endif
}

const char* GetClipboard(void*) {
  State& s = state();
  s.clipboard = Clipboard::Get();
  return s.clipboard.c_str();
}

void SetClipboard(void*, const char* text) {
  Clipboard::Set(text ? text : "");
}

// --- fonts ---

bool LoadFontFile() {
  Host& h = host();
  std::ifstream in(h.fontFile, std::ios::binary);
  if (!in) {
    engine::EngineLog::Error("GUI: cannot read the font " + h.fontFile +
                             "; the GUI draws with the built-in Latin face");
    return false;
  }
  h.fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !h.fontData.empty();
}

void BuildAtlas() {
  Host& h = host();
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  atlas->TexDesiredWidth = 2048;
  atlas->Flags |= ImFontAtlasFlags_NoMouseCursors;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas->GetGlyphRangesDefault());
  builder.AddText("√×…—“”‘’、。，：；！？（）【】《》");
  for (ImWchar c : h.extraGlyphs) builder.AddChar(c);
  h.ranges.clear();
  builder.BuildRanges(&h.ranges);
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.OversampleH = config.OversampleV = 1;
  config.PixelSnapH = true;
  ImFont* font = nullptr;
  if (h.fontLoaded)
    font = atlas->AddFontFromMemoryTTF(h.fontData.data(), static_cast<int>(h.fontData.size()),
                                       h.atlasPixels, &config, h.ranges.Data);
  if (!font) {
    ImFontConfig fallback;
    fallback.SizePixels = h.atlasPixels;
    atlas->AddFontDefault(&fallback);
  }
  if (!atlas->Build()) engine::EngineLog::Error("GUI: the font atlas could not be built");
  gfx::ImmediateGuiRenderer::RebuildFontTexture();
  h.atlasDirty = false;
}

// New glyphs and a larger text size wait for the next frame: the atlas never changes mid-frame.
void GrowAtlasIfNeeded() {
  Host& h = host();
  State& s = state();
  if (!s.missing.empty()) {
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    for (ImWchar c : s.missing)
      if (h.fontLoaded && (!font || !font->FindGlyphNoFallback(c))) h.extraGlyphs.push_back(c);
    s.missing.clear();
    h.atlasDirty = true;
  }
  float wanted =
      std::clamp(std::ceil(s.largestTextPixels / 2) * 2, kMinAtlasPixels, kMaxAtlasPixels);
  if (s.largestTextPixels > 0 && wanted > h.atlasPixels) {
    h.atlasPixels = wanted;
    h.atlasDirty = true;
  }
  s.largestTextPixels = 0;
  if (h.atlasDirty) BuildAtlas();
}

// --- input ---

ImVec2 ScreenPoint(glm::vec2 enginePosition) {
  // Engine input counts rows from the bottom; the GUI from the top.
  return ImVec2(enginePosition.x,
                static_cast<float>(engine::Screen::height()) - 1 - enginePosition.y);
}

void CollectEvents() {
  Host& h = host();
  h.events.clear();
  ImVec2 now = ScreenPoint(engine::Input::pointerPosition());
  bool down = engine::Input::GetPointer();
  PassEvent e;
  e.pointer = now;
  e.pointerDown = down;
  if (down != h.pointerDown) {
    e.type = down ? EventType::MouseDown : EventType::MouseUp;
    h.events.push_back(e);
  } else if (down && (now.x != h.pointer.x || now.y != h.pointer.y)) {
    e.type = EventType::MouseDrag;
    h.events.push_back(e);
  }
  for (const engine::InputEvent& in : engine::Input::frameEvents()) {
    PassEvent k;
    k.pointer = now;
    k.pointerDown = down;
    switch (in.kind) {
      case engine::InputEvent::Kind::KeyDown:
      case engine::InputEvent::Kind::KeyUp:
        k.type =
            in.kind == engine::InputEvent::Kind::KeyDown ? EventType::KeyDown : EventType::KeyUp;
        k.engineKey = in.key;
        k.key = static_cast<KeyCode>(in.key);
        break;
      case engine::InputEvent::Kind::Text:
        k.type = EventType::KeyDown;
        k.character = in.character;
        break;
      case engine::InputEvent::Kind::Scroll:
        k.type = EventType::ScrollWheel;
        k.scroll = in.scroll;
        break;
    }
    h.events.push_back(k);
  }
}

void ApplyEvent(const PassEvent& e) {
  Host& h = host();
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = 0;
  switch (e.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseDrag:
      io.MousePos = e.pointer;
      io.MouseDown[0] = e.pointerDown;
      h.pointer = e.pointer;
      h.pointerDown = e.pointerDown;
      break;
    case EventType::KeyDown:
    case EventType::KeyUp: {
      const int key = static_cast<int>(e.engineKey);
      if (key > 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
        io.KeysDown[key] = e.type == EventType::KeyDown;
      if (e.character) io.AddInputCharacter(static_cast<unsigned>(e.character));
      io.KeyCtrl = engine::Input::GetKey(engine::KeyCode::LeftControl);
      io.KeyShift = engine::Input::GetKey(engine::KeyCode::LeftShift);
      break;
    }
    case EventType::ScrollWheel:
      io.MouseWheel = e.scroll;
      break;
    default:
      break;
  }
  State& s = state();
  s.pointer = h.pointer;
}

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

void RunPasses() {
  Host& h = host();
  GrowAtlasIfNeeded();
  if (gfx::Device::started()) gfx::ImmediateGuiRenderer::Init();
  CollectEvents();
  // Hover follows a pointer that moved without a button change; a drag moves in its own pass.
  ImGuiIO& io = ImGui::GetIO();
  if (h.events.empty() || h.events.front().type != EventType::MouseDrag) {
    h.pointer = ScreenPoint(engine::Input::pointerPosition());
    io.MousePos = h.pointer;
    state().pointer = h.pointer;
  }
  RunPass(EventType::Layout, KeyCode::None, engine::Time::unscaledDeltaTime());
  for (const PassEvent& e : h.events) {
    ApplyEvent(e);
    RunPass(e.type, e.key, kEventPassDelta);
  }
  io.MouseWheel = 0;
  RunPass(EventType::Repaint, KeyCode::None, kEventPassDelta);
}

void SetUpStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.WindowMinSize = ImVec2(1, 1);
  style.ChildRounding = 0;
  style.ChildBorderSize = 0;
  style.FrameRounding = 0;
  style.ScrollbarRounding = 0;
  style.ItemSpacing = ImVec2(0, 0);
  style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0.05f, 0.05f, 0.05f, 0.5f);
  style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0.26f, 0.45f, 0.75f, 0.6f);
}

void MapKeys() {
  ImGuiIO& io = ImGui::GetIO();
  using K = engine::KeyCode;
  auto map = [&io](ImGuiKey key, K code) { io.KeyMap[key] = static_cast<int>(code); };
  map(ImGuiKey_Tab, K::Tab);
  map(ImGuiKey_LeftArrow, K::LeftArrow);
  map(ImGuiKey_RightArrow, K::RightArrow);
  map(ImGuiKey_UpArrow, K::UpArrow);
  map(ImGuiKey_DownArrow, K::DownArrow);
  map(ImGuiKey_Home, K::Home);
  map(ImGuiKey_End, K::End);
  map(ImGuiKey_Delete, K::Delete);
  map(ImGuiKey_Backspace, K::Backspace);
  map(ImGuiKey_Space, K::Space);
  map(ImGuiKey_Enter, K::Return);
  map(ImGuiKey_Escape, K::Escape);
  map(ImGuiKey_KeyPadEnter, K::KeypadEnter);
  map(ImGuiKey_A, K::A);
  map(ImGuiKey_C, K::C);
  map(ImGuiKey_V, K::V);
  map(ImGuiKey_X, K::X);
  map(ImGuiKey_Z, K::Z);
}

Skin DefaultSkin() {
  Skin skin;
  skin.label.name = "label";
  skin.button.name = "button";
  skin.button.alignment = Align::MiddleCenter;
  skin.box.name = "box";
  skin.box.alignment = Align::TopCenter;
  skin.toggle.name = "toggle";
  skin.toggle.alignment = Align::MiddleLeft;
  skin.textField.name = "textfield";
  skin.textArea.name = "textarea";
  skin.window.name = "window";
  skin.window.alignment = Align::TopCenter;
  return skin;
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
  h.fontLoaded = LoadFontFile();
  h.extraGlyphs.clear();
  h.atlasPixels = 20;
  h.pointerDown = false;
  s.installed = true;
  s.skin = DefaultSkin();
  BuildAtlas();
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
  h.fontData.clear();
  h.extraGlyphs.clear();
  h.ranges.clear();
  h.events.clear();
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
  if (state().installed) {
    h.fontLoaded = LoadFontFile();
    h.atlasDirty = true;
  }
}

const std::string& GuiHost::fontFile() {
  return host().fontFile;
}

bool GuiHost::HasGlyph(char32_t c) {
  if (!state().installed || c > 0xFFFF) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return !atlas->Fonts.empty() && atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c));
}

float GuiHost::atlasPixelSize() {
  return host().atlasPixels;
}

// --- Clipboard ---

std::string Clipboard::Get() {
#ifdef WRENHOLD_HAVE_SDL2
  if (SystemClipboard()) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
#endif
  return state().clipboard;
}

void Clipboard::Set(std::string_view text) {
#ifdef WRENHOLD_HAVE_SDL2
  if (SystemClipboard()) {
    std::string copy(text);
    SDL_SetClipboardText(copy.c_str());
    return;
  }
#endif
  state().clipboard.assign(text);
}

}  // namespace gui
