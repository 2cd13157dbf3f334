#pragma once

// The debug window: one component drawn in the immediate-mode GUI pass, either as a small
// draggable icon with live figures (minimized) or as a window over the whole screen with the
// page tree under toolbars. Laid out on a virtual screen 720 units high, scaled to the screen.
//
// Made by CSDebug_Online::OpenDebugToolGUI on the bridge object "CSDebug", or by the first
// DebugTool::instance() (a kept scene object "DebugTool"). The pages are made once, when the
// component is first enabled. While the full window shows, the widget toolkit's input (the
// current event camera) is off; it is on while minimized and whenever the window is hidden.
//
// Pages added through AddPanel before the first enabling are kept and added, in call order,
// after the window's own pages.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "debug/window/ComponentSingleton.h"
#include "debug/window/FPSCounter.h"
#include "debug/window/GUIPanelRoot.h"
#include "debug/window/StoredValue.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"

namespace widgets::kit {
class UICamera;
}

namespace RJFramework {

class DebugConsolePanel;

class DebugTool : public ComponentSingleton<DebugTool> {
 public:
  enum class ShowType : std::int32_t {
    Auto = 0,  // enabled only in a debug build
    Show = 1,  // always enabled
    Hide = 2,  // disabled when created
  };

  static constexpr float DEFAULT_ICON_X = 10;
  static constexpr float DEFAULT_ICON_Y = 10;
  static constexpr float ICON_LINE_HEIGHT = 20;
  static constexpr float WINDOW_HEIGHT = 720;
  // The strip at the top of both windows by which they are dragged.
  static constexpr engine::Rect DRAG_RECT{0, 0, std::numeric_limits<float>::max(), 25};

  DebugTool();
  DebugTool(const DebugTool&) = delete;
  DebugTool& operator=(const DebugTool&) = delete;

  ShowType show = ShowType::Auto;
  // Made by Init; empty until then.
  std::optional<StoredFloat> iconX;
  std::optional<StoredFloat> iconY;
  std::optional<StoredBool> showFPS;
  std::optional<StoredBool> showMono;
  std::optional<StoredBool> showNative;
  std::optional<StoredBool> showLua;
  std::optional<StoredBool> showPSS;
  // When set, draws the icon's content in place of the icon button.
  std::function<void()> customDrawIconFunc;

  static bool visible();
  static void SetVisible(bool value);
  static bool isOpen();

  bool minimize() const { return m_Minimize; }
  void SetMinimize(bool value);

  void AddPanel(std::string_view path, std::unique_ptr<GUIPanel> panel);
  // The page tree; null until the first enabling.
  GUIPanelRoot* root() const { return m_Root.get(); }

  // Puts the icon back at (10, 10).
  void ResetSize();
  // The toolkit's input is on exactly when only the icon shows or the window is hidden.
  void RefreshInteractable();

  // 20, and 20 more for each icon line that is on.
  float iconButtonHeight() const;
  // The icon's caption, rebuilt into one reused buffer (the view lives until the next call).
  std::string_view GetIconText();

  // The console page (the icon's tint reads its counts); null until the first enabling.
  DebugConsolePanel* console() const { return m_Console; }

  // A template may set `show` (its number).
  void ReadFields(const nlohmann::json& fields) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnGui() override;

 private:
  void Init();
  void InitPanels();
  template <class T>
  T* Add(std::string_view path) {
    return static_cast<T*>(m_Root->AddPanel(path, std::make_unique<T>()));
  }
  // "Profiler/Memory/<segment>", the segment being the type's short name unless given.
  template <class T>
  void AddMemoryPage(std::string_view segment = {});
  void DrawIcon(int id);
  void DrawWindow(int id);
  engine::Rect iconRect() const;
  engine::Rect windowRect() const;

  bool m_Minimize = true;
  engine::ObjectRef<widgets::kit::UICamera> m_EventSystem;
  FPSCounter m_FPSConter{1.0f};
  std::unique_ptr<GUIPanelRoot> m_Root;
  DebugConsolePanel* m_Console = nullptr;  // owned by the page tree
  bool m_Inited = false;
  std::string builder;
  // Pages added before Init, in call order.
  std::vector<std::pair<std::string, std::unique_ptr<GUIPanel>>> m_PendingPanels;
  // Window contents, made once so that a GUI pass allocates nothing for them.
  std::function<void(int)> m_DrawIconFunc;
  std::function<void(int)> m_DrawWindowFunc;
};

}  // namespace RJFramework
