/*
 * Draws the debug tool either as a small draggable icon with live figures or as a full window of
 * pages. The first OnEnable builds the page tree through Init; pages added before that wait in
 * m_PendingPanels. OnGui then draws icon or window according to m_Minimize, in virtual units
 * scaled to the screen height. SetVisible and SetMinimize tell the page tree when it comes into or
 * goes out of view, and RefreshInteractable switches the game's UI camera off while the window is
 * open.
 */
#include "debug/window/DebugTool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "debug/pages/DebugAccelerationInputInfomationPanel.h"
#include "debug/pages/DebugAgreementPanel.h"
#include "debug/pages/DebugAssetsDownloadPanel.h"
#include "debug/pages/DebugCompassInputInfomationPanel.h"
#include "debug/pages/DebugConsolePanel.h"
#include "debug/pages/DebugEnvironmentInfomationPanel.h"
#include "debug/pages/DebugGraphicsInfomationPanel.h"
#include "debug/pages/DebugGyroscopeInputInfomationPanel.h"
#include "debug/pages/DebugHierarchyPanel.h"
#include "debug/pages/DebugLocationInputInfomationPanel.h"
#include "debug/pages/DebugPathInfomationPanel.h"
#include "debug/pages/DebugQualityInfomationPanel.h"
#include "debug/pages/DebugSceneInfomationPanel.h"
#include "debug/pages/DebugScreenInfomationPanel.h"
#include "debug/pages/DebugSettingPanel.h"
#include "debug/pages/DebugSummaryInputInfomationPanel.h"
#include "debug/pages/DebugSystemInfomationPanel.h"
#include "debug/pages/DebugTimeInfomationPanel.h"
#include "debug/pages/DebugTouchInputInfomationPanel.h"
#include "debug/profilers/DebugMemoryProfilerPanel.h"
#include "debug/profilers/DebugObjectProfilerPanel.h"
#include "debug/profilers/DebugSummaryProfilerPanel.h"
#include "debug/window/DebugToolUtil.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/BuildInfo.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"
#include "platform/profiler/Profiler.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UICamera.h"

namespace RJFramework {

WRENHOLD_COMPONENT(DebugTool);

namespace {
using engine::Rect;
using engine::Screen;

constexpr float kIconWidth = 150;
constexpr float kIconChrome = 35;  // title bar and spacing around the icon button
constexpr float kOffScreenMargin = 10;
constexpr float kLabelFontSize = 18;
constexpr std::size_t kIconTextCapacity = 256;
constexpr const char* kTitle = "<b>DEBUG TOOL</b>";
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kErrorTint{1, 0, 0, 1};
constexpr glm::vec4 kWarningTint{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

// Pixels per virtual unit: a screen twice as high as WINDOW_HEIGHT gives 2.
float Scale() {
  return static_cast<float>(Screen::height()) / DebugTool::WINDOW_HEIGHT;
}

// The rectangle (virtual units) is turned into pixels before it meets the screen (pixels):
// compared unscaled, an icon dragged past the edge of a screen taller than 720 pixels would
// never come back.
bool OffScreen(Rect virtualRect) {
  float s = Scale();
  float left = virtualRect.x * s, top = virtualRect.y * s;
  float right = left + virtualRect.width * s, bottom = top + virtualRect.height * s;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A rectangle counts as lost when less than the margin of 10 pixels is left on some side. On a
  // screen 1000 pixels wide, a left edge at 990 still passes and one at 991 does not.
  return left > w - kOffScreenMargin || right < kOffScreenMargin || top > h - kOffScreenMargin ||
         bottom < kOffScreenMargin;
}

// Restores the GUI scale however the pass ends (a page may throw).
struct ScopedGuiScale {
  // Member initializers run before the constructor body, so this reads the old scale before the
  // new one is set.
  float saved = gui::Gui::scale();
  explicit ScopedGuiScale(float s) { gui::Gui::SetScale(s); }
  ~ScopedGuiScale() { gui::Gui::SetScale(saved); }
};

// One more line of the icon text, formatted in place within the buffer's reserve.
template <class... Args>
void AppendLine(std::string& out, const char* format, Args... args) {
  if (!out.empty()) out.push_back('\n');
  std::size_t at = out.size();
  // Growing to the existing capacity allocates nothing and opens the spare room to snprintf; the
  // extra 1 in its size covers the string's own terminator. The string is then cut back to the
  // text written: starting at 20, a line of 15 characters leaves 35. A line that does not fit is
  // truncated.
  out.resize(out.capacity());
  int n = std::snprintf(out.data() + at, out.size() - at + 1, format, args...);
  out.resize(n < 0 ? at : std::min(at + static_cast<std::size_t>(n), out.size()));
}

// 59.5 and 60.5 both give 60.
int RoundHalfEven(float v) {
  return static_cast<int>(std::nearbyint(v));  // the default rounding mode ties to even
}

constexpr double kBytesToMB = 1.0 / (1 << 20);
// The set size comes in kB, so it needs a smaller step than the byte counts: 51200 kB is 50 MB.
constexpr double kKBToMB = 1.0 / (1 << 10);
constexpr const char* kPssKey = "summary.total-pss";

// The statistics' proportional set size in kB, when it is there and a whole number.
bool TotalPssKB(std::int64_t* kb) {
  const std::string* text = DebugToolUtil::memoryStats().Find(kPssKey);
  if (!text) return false;
  const char* begin = text->data();
  const char* end = begin + text->size();
  while (begin != end && *begin == ' ') ++begin;
  while (end != begin && end[-1] == ' ') --end;
  // from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand. The
  // whole remaining text must then be a number: " +2048 " gives 2048, while "2048 kB" is refused
  // because parsing stops at the space.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, *kb);
  return ec == std::errc() && ptr == end && begin != end;
}
}  // namespace

DebugTool::DebugTool()
    : m_DrawIconFunc([this](int id) { DrawIcon(id); }),
      m_DrawWindowFunc([this](int id) { DrawWindow(id); }) {
  // AppendLine formats into this reserve, so it has to hold the longest icon text with all five
  // figures on.
  builder.reserve(kIconTextCapacity);
}

void DebugTool::ReadFields(const nlohmann::json& fields) {
  widgets::kit::ReadEnum(fields, "show", show);
}

void DebugTool::OnCreate() {
  ComponentSingleton::OnCreate();
  if (IsDestroying()) return;  // a second window: the first one stays as it is
  // The mode is consulted here, at creation. Code that changes it later has to call SetEnabled
  // itself, as OpenDebugToolGUI does.
  if (show == ShowType::Hide || (show == ShowType::Auto && !engine::BuildInfo::isDebugBuild()))
    SetEnabled(false);
}

void DebugTool::OnEnable() {
  // Has to come first, as it creates m_Root. On later enablings it returns at once.
  Init();
  m_Root->OnEnable();
  RefreshInteractable();
}

void DebugTool::OnDisable() {
  // There is no page tree yet if the tool is switched off before its first Init.
  if (m_Root) m_Root->OnDisable();
  // A window that goes away, however, gives the game its input back.
  RefreshInteractable();
}

void DebugTool::Init() {
  if (m_Inited) return;
  m_Inited = true;
  // m_Root is still null at this point, so no page receives OnLeave from this call.
  SetMinimize(true);
  // These values stay empty until here, which is why ResetSize, iconButtonHeight and GetIconText
  // test them first. iconRect reads the position without a test and may be called only after this.
  iconX.emplace("DebugWindow.iconX", DEFAULT_ICON_X);
  iconY.emplace("DebugWindow.iconY", DEFAULT_ICON_Y);
  showFPS.emplace("DebugWindow.showFPS", true);
  showMono.emplace("DebugWindow.showMono", false);
  showNative.emplace("DebugWindow.showNative", false);
  showLua.emplace("DebugWindow.showLua", false);
  showPSS.emplace("DebugWindow.showPSS", false);
  m_Root = std::make_unique<GUIPanelRoot>();
  InitPanels();
  // Pages queued early go in behind the built-in ones, in the order they were added, when groups
  // such as "Profiler" are already in the tree.
  for (auto& [path, panel] : m_PendingPanels) m_Root->AddPanel(path, std::move(panel));
  m_PendingPanels.clear();
  // A position stored on a larger screen can lie outside the current one; the icon then returns to
  // its default place.
  if (OffScreen(iconRect()) || OffScreen(windowRect())) ResetSize();
}

template <class T>
void DebugTool::AddMemoryPage(std::string_view segment) {
  // An empty segment stands for the type's own name; "Font" gives "Profiler/Memory/Font" whatever
  // the type is called.
  std::string path = "Profiler/Memory/";
  path += segment.empty() ? DebugMemoryProfilerPanel<T>::typeName() : segment;
  Add<DebugMemoryProfilerPanel<T>>(path);
}

// The window's own pages, in toolbar order; one line a page.
void DebugTool::InitPanels() {
  // Kept because DrawIcon takes the icon's tint from the console's error and warning counts.
  m_Console = Add<DebugConsolePanel>("Console");
  Add<Message::Agreement::DebugAgreementPanel>("MessageLog");
  Add<DebugHierarchyPanel>("Hierarchy");
  // Groups are added ahead of the pages whose paths run through them; keep to that when adding
  // pages.
  Add<GUIPanelGroup>("Assets");
  Add<DebugAssetsDownloadPanel>("Assets/DownloadRes");
  Add<GUIPanelGroup>("Profiler");
  Add<DebugSummaryProfilerPanel>("Profiler/Summary");
  Add<GUIPanelGroup>("Profiler/Memory");
  AddMemoryPage<engine::Object>("All");
  AddMemoryPage<gfx::Texture>();
  AddMemoryPage<gfx::Mesh>();
  AddMemoryPage<gfx::Material>();
  AddMemoryPage<gfx::Shader>();
  AddMemoryPage<engine::AnimationClip>();
  AddMemoryPage<engine::AudioClip>();
  AddMemoryPage<widgets::kit::DynamicFont>("Font");
  AddMemoryPage<engine::SceneObject>();
  AddMemoryPage<engine::Component>();
  Add<DebugObjectProfilerPanel>("Profiler/Object");
  Add<GUIPanelGroup>("Infomation");
  Add<DebugSystemInfomationPanel>("Infomation/System");
  Add<DebugEnvironmentInfomationPanel>("Infomation/Environment");
  Add<DebugScreenInfomationPanel>("Infomation/Screen");
  Add<DebugGraphicsInfomationPanel>("Infomation/Graphics");
  Add<DebugQualityInfomationPanel>("Infomation/Quality");
  Add<GUIPanelGroup>("Infomation/Input");
  Add<DebugSummaryInputInfomationPanel>("Infomation/Input/Summary");
  Add<DebugTouchInputInfomationPanel>("Infomation/Input/Touch");
  Add<DebugLocationInputInfomationPanel>("Infomation/Input/Location");
  Add<DebugAccelerationInputInfomationPanel>("Infomation/Input/Acceleration");
  Add<DebugGyroscopeInputInfomationPanel>("Infomation/Input/Gyroscope");
  Add<DebugCompassInputInfomationPanel>("Infomation/Input/Compass");
  Add<GUIPanelGroup>("Infomation/Other");
  Add<DebugSceneInfomationPanel>("Infomation/Other/Scene");
  Add<DebugPathInfomationPanel>("Infomation/Other/Path");
  Add<DebugTimeInfomationPanel>("Infomation/Other/Time");
  Add<DebugSettingPanel>("Setting");
}

bool DebugTool::visible() {
  return hasInstance() && m_Instance->enabled();
}

void DebugTool::SetVisible(bool value) {
  // Hiding a tool that does not exist ends here, so instance() creates one only when it is to be
  // shown.
  if (value == visible()) return;
  DebugTool* tool = instance();
  tool->SetEnabled(value);
  tool->RefreshInteractable();
  // While minimized no page is in view, so there is none to enter or leave. A tool shown for the
  // first time has just been minimized by Init.
  if (!tool->m_Minimize && tool->m_Root) {
    if (value)
      tool->m_Root->OnEnter();
    else
      tool->m_Root->OnLeave();
  }
}

bool DebugTool::isOpen() {
  return visible() && !m_Instance->m_Minimize;
}

void DebugTool::SetMinimize(bool value) {
  if (value == m_Minimize) return;
  m_Minimize = value;
  RefreshInteractable();
  // A hidden tool only records the new state. If it is opened while hidden, the pages get their
  // OnEnter from SetVisible(true) instead.
  if (visible() && m_Root) {
    if (m_Minimize)
      m_Root->OnLeave();
    else
      m_Root->OnEnter();
  }
}

void DebugTool::RefreshInteractable() {
  // While no camera has been found, later calls look again, so a UI camera that appears after the
  // tool is still picked up.
  if (!m_EventSystem) m_EventSystem = widgets::kit::UICamera::current();
  // The camera is off in one case: the window is open and the tool is active. Minimizing,
  // disabling or deactivating the tool turns it on at the next call.
  if (m_EventSystem) m_EventSystem->SetEnabled(m_Minimize || !isActiveAndEnabled());
}

void DebugTool::AddPanel(std::string_view path, std::unique_ptr<GUIPanel> panel) {
  if (!m_Root) {
    // The path is copied because the caller's view need not outlive this call, while the queue
    // lasts until Init.
    m_PendingPanels.emplace_back(std::string(path), std::move(panel));
    return;
  }
  m_Root->AddPanel(path, std::move(panel));
}

void DebugTool::ResetSize() {
  // Init fills both coordinates together, so testing one is enough.
  if (!iconX) return;  // before the first enabling there is no stored position
  StoredValue::BeginUpdate();
  iconX->Set(DEFAULT_ICON_X);
  iconY->Set(DEFAULT_ICON_Y);
  StoredValue::EndUpdate();
}

float DebugTool::iconButtonHeight() const {
  // One line is the minimum, plus one for each figure switched on. With the defaults, where only
  // FPS is on, the button is two lines high.
  float h = ICON_LINE_HEIGHT;
  for (const auto* on : {&showFPS, &showMono, &showNative, &showLua, &showPSS})
    if (*on && (*on)->value) h += ICON_LINE_HEIGHT;
  return h;
}

Rect DebugTool::iconRect() const {
  return {iconX->value, iconY->value, kIconWidth, iconButtonHeight() + kIconChrome};
}

Rect DebugTool::windowRect() const {
  // The width is chosen so that scaling fills the screen: at 1600 by 900 it is 1600 *
  // WINDOW_HEIGHT / 900, and the scale of 900 / WINDOW_HEIGHT turns that back into 1600 pixels.
  return {0, 0, static_cast<float>(Screen::width()) * WINDOW_HEIGHT / Screen::height(),
          WINDOW_HEIGHT};
}

void DebugTool::OnUpdate() {
  // Runs while the window is open too, so the frame rate is current when the icon returns.
  m_FPSConter.Update();
}

void DebugTool::OnLateUpdate() {
  // The engine's own development-console overlay would be switched off here; this platform
  // has none.
}

void DebugTool::OnGui() {
  // The drawing below reads the stored position and m_Root, which exist only after Init.
  if (!m_Inited) return;
  gui::Gui::skin().label.fontSize = static_cast<int>(kLabelFontSize);
  ScopedGuiScale scale(Scale());
  if (m_Minimize) {
    // The returned rectangle includes any drag, and its position is stored in virtual units. A
    // click that opens the window shows from the next pass, as this branch is already taken.
    Rect moved = gui::Gui::Window(0, iconRect(), m_DrawIconFunc, kTitle);
    StoredValue::BeginUpdate();
    iconX->Set(moved.x);
    iconY->Set(moved.y);
    StoredValue::EndUpdate();
  } else {
    gui::Gui::Window(0, windowRect(), m_DrawWindowFunc, kTitle);
  }
}

void DebugTool::DrawIcon(int) {
  gui::Gui::DragStrip(DRAG_RECT);
  gui::Layout::Space(5);
  glm::vec4 tint = kWhite;
  // Errors outrank warnings: with both in the console the icon is red.
  if (m_Console && m_Console->errorCount() > 0)
    tint = kErrorTint;
  else if (m_Console && m_Console->warningCount() > 0)
    tint = kWarningTint;
  gui::Gui::SetTint(tint);
  // A custom drawer replaces the button as well as the text, so it has to call SetMinimize(false)
  // itself if the icon is to open the window.
  if (customDrawIconFunc) {
    customDrawIconFunc();
  } else if (gui::Layout::Button(GetIconText(), {gui::Layout::ExpandWidth(true),
                                                 gui::Layout::Height(iconButtonHeight())})) {
    SetMinimize(false);
  }
  // The tint is shared GUI state and would otherwise colour whatever is drawn next.
  gui::Gui::SetTint(kWhite);
}

void DebugTool::DrawWindow(int) {
  gui::Gui::DragStrip(DRAG_RECT);
  gui::Layout::Space(5);
  m_Root->OnGUI();
}

std::string_view DebugTool::GetIconText() {
  // Clearing keeps the reserve. The returned view points into this buffer and holds only until the
  // next call.
  builder.clear();
  // Rates of 59.6 and 7.2 are shown as "FPS:60 MIN:07".
  if (showFPS && showFPS->value)
    AppendLine(builder, "<b>FPS:%02d MIN:%02d</b>", RoundHalfEven(m_FPSConter.FPS()),
               RoundHalfEven(m_FPSConter.minFPS()));
  if (showMono && showMono->value)
    AppendLine(builder, "<b>Mono:%.2fMB</b>",
               static_cast<double>(profiler::Profiler::heapUsedBytes()) * kBytesToMB);
  if (showNative && showNative->value)
    AppendLine(builder, "<b>Native:%.2fMB</b>",
               static_cast<double>(profiler::Profiler::allocatedBytes()) * kBytesToMB);
  // No script heap is measured.
  if (showLua && showLua->value) AppendLine(builder, "<b>Lua:%.2fMB</b>", 0.0);
  if (showPSS && showPSS->value) {
    // Without the figure (no bridge, no such entry, not a number) the line says so rather
    // than showing a made-up zero.
    std::int64_t kb = 0;
    if (TotalPssKB(&kb))
      AppendLine(builder, "<b>PSS:%.2fMB</b>", static_cast<double>(kb) * kKBToMB);
    else
      AppendLine(builder, "<b>PSS:N/A</b>");
  }
  return builder;
}

}  // namespace RJFramework
