#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace ui {
class UIGridContainer;
}

namespace startup {

struct EntryList;

// The server-entry chooser: fetches the entry list and, when it asks for a choice among two or
// more entries, shows one button per entry; then opens the progress panel, starts the
// configuration check and removes itself.
class UIChooseVersionPanel : public std::enable_shared_from_this<UIChooseVersionPanel> {
 public:
  // The chooser created last; never cleared.
  static std::shared_ptr<UIChooseVersionPanel> instance;

  engine::SceneObject* panelObject() const { return panelObject_.get(); }
  // The first list request has failed: the next one is the last try.
  bool m_IsStandByDomain = false;

  // Where the entry grid and the background sit in the template.
  static constexpr const char* kGridPath = "view/grid";
  static constexpr const char* kItemLabelPath = "name";
  static constexpr const char* kBackgroundPath = "window/bg";
  static constexpr const char* kCameraName = "hotStartCamera";

  void Create(engine::SceneObject* go);
  // The black background camera behind the start-up interface and the background's size.
  void Init();
  void StartRequest();
  engine::Routine RequestVersions();
  void OnBtnClick(engine::SceneObject* btn);
  // Requests the progress panel (only the first request of a run creates it).
  void UIFirstDownloadPanel();

 private:
  ui::UIGridContainer* grid();
  // The entry list's answer (ReadEntryList) acted on: the chooser's cells, going on, or a stop.
  void ParseResInfoJsonData(const std::string& text);
  void ShowEntries(const EntryList& list, const std::string& text);
  // The list cannot lead anywhere: the player sees why on a red tip and the start-up stops.
  void Fail(const std::string& reason);
  void OnLoadedCompelte(engine::SceneObject* go);
  // Takes the cells from `first` on, and those without a click handler, off the grid: a cell
  // that leads nowhere is not shown.
  void HideUnusableCells(std::size_t first);

  engine::ObjectRef<engine::SceneObject> panelObject_;
  engine::ObjectRef<ui::UIGridContainer> _grid;
  int usableEntries_ = 0;       // entries of the last list with a click handler
  std::size_t setUpCells_ = 0;  // cells of the last list looked at, usable or not
};

}  // namespace startup
