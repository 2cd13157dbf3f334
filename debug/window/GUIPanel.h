#pragma once

// The pages of the debug window. Every page derives from GUIPanel (or GUIScrollPanel) and is
// added to the window's tree under a slash path ("Profiler/Memory/Texture"); groups draw a
// toolbar of their children and the selected child below it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace RJFramework {

class GUIPanel {
 public:
  static constexpr float TITLE_WIDTH = 240;
  static constexpr float BUTTON_WIDTH = 100;

  virtual ~GUIPanel() = default;

  std::string panelName;

  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnEnter() {}
  virtual void OnLeave() {}
  virtual void Update() {}
  virtual void OnGUI() {}
  // Groups answer true; the page tree descends only through groups.
  virtual bool isGroup() const { return false; }

  // Row operations, each one horizontal row in the current layout.
  void DrawItem(std::string_view title, std::string_view content, float titleWidth = TITLE_WIDTH);
  bool DrawItemButton(std::string_view title, std::string_view content,
                      std::string_view buttonCaption, float titleWidth = TITLE_WIDTH,
                      float buttonWidth = BUTTON_WIDTH);
  bool DrawToggle(std::string_view title, bool value);
  int IntSlider(std::string_view title, int value, int minValue, int maxValue);
  int DrawPage(int page, int total, int onePage);

  // <persistent data folder>/DebugTool/, created when missing. Saves of the pages go here.
  static std::string debugDir();
  // A path debugDir() + name + extension that no file takes yet, else with "_2", "_3", ...
  // after the name.
  static std::string NewFilePath(std::string_view name, std::string_view extension);
  // Writes `text` as a new file of that name (the same way: never over an earlier save) and
  // returns its path. The bytes go to a temporary file in the same folder, which gets the name
  // only once it is whole on the disk, so that a kill or a full disk leaves no part of a file
  // under it. A failure throws std::runtime_error with the path.
  static std::string SaveNewFile(std::string_view name, std::string_view extension,
                                 std::string_view text);
};

class GUIPanelGroup : public GUIPanel {
 public:
  const std::vector<std::unique_ptr<GUIPanel>>& panels() const { return m_Panels; }
  GUIPanel* selectPanel() const;

  // "" (or no path) is this group; nullptr when a segment is missing or not a group.
  GUIPanel* GetPanel(std::string_view path) const;
  template <class T>
  T* GetPanel(std::string_view path) const {
    return dynamic_cast<T*>(GetPanel(path));
  }
  // Appends `panel` under the group that the path's part before the last '/' names; logs
  // "add panel {0} failed!" and drops the page when there is no such group. Returns the page
  // when added, nullptr otherwise.
  GUIPanel* AddPanel(std::string_view path, std::unique_ptr<GUIPanel> panel);

  void OnEnable() override;
  void OnDisable() override;
  void OnEnter() override;
  void OnLeave() override;
  void Update() override;
  void OnGUI() override;
  bool isGroup() const final { return true; }

 protected:
  virtual void CalcToolbarNames();
  virtual void OnToolbarIndex(int index);

  int m_SelectIndex = 0;
  std::vector<std::string> m_ToolbarNames;  // empty: not computed yet
  bool m_ToolbarNamesValid = false;

 private:
  std::vector<std::unique_ptr<GUIPanel>> m_Panels;
};

class GUIScrollPanel : public GUIPanel {
 public:
  void OnGUI() override;

 protected:
  virtual void DrawContent() = 0;

 private:
  glm::vec2 m_ScrollPosition{0, 0};
};

}  // namespace RJFramework
