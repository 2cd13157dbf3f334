// The server-entry list from the entry-list endpoint, read by the start module's chooser into
// a real entry grid (one labelled button per entry).
#include <memory>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "startup/UIChooseVersionPanel.h"
#include "startup/UIManagerHot.h"
#include "ui/UIGridContainer.h"
#include "widgets/UILabel.h"

// Tags of the private members the readers are reached by (see fuzz::Expose).
namespace fuzz {

struct ListReader {
  using type = void (startup::UIChooseVersionPanel::*)(const std::string&);
  friend type Get(ListReader);
};

struct PanelSlot {
  using type = engine::ObjectRef<engine::SceneObject> startup::UIChooseVersionPanel::*;
  friend type Get(PanelSlot);
};

}  // namespace fuzz

namespace {

// The chooser's template as far as the reader looks: "view/grid" with an item holding "name".
engine::SceneObject* MakePanel() {
  auto* panel = engine::SceneObject::Create("UIChooseVersionPanel(Clone)");
  auto* view = engine::SceneObject::Create("view", panel);
  auto* gridObject = engine::SceneObject::Create("grid", view);
  auto* item = engine::SceneObject::Create("item", gridObject);
  engine::SceneObject::Create("name", item)->AddComponent<widgets::UILabel>();
  gridObject->AddComponent<ui::UIGridContainer>()->controlTemplate = item;
  return panel;
}

}  // namespace

template struct fuzz::Expose<fuzz::ListReader,
                             &startup::UIChooseVersionPanel::ParseResInfoJsonData>;
template struct fuzz::Expose<fuzz::PanelSlot, &startup::UIChooseVersionPanel::panelObject_>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);
  (void)quiet;
  engine::FrameLoop::ResetWorld();
  // The progress panel counts as requested, so going on asks for nothing more here.
  startup::UIManagerHot::m_LoadingPanels = {"UIFirstDownloadPanel"};
  auto chooser = std::make_shared<startup::UIChooseVersionPanel>();
  chooser.get()->*Get(fuzz::PanelSlot{}) = MakePanel();
  try {
    (chooser.get()->*Get(fuzz::ListReader{}))(std::string(fuzz::Text(data, size)));
  } catch (const std::exception&) {
    // The request's guard logs it ("HotStart Version Error code 3").
  }
  return 0;
}
