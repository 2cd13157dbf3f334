#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "InfoTestSupport.h"
#include "debug/window/GUIPanel.h"
#include "platform/engine/SceneObject.h"

namespace infotest {

// One page drawn in every GUI pass by a probe, on the GUI host's headless screen, with the
// device state of ResetDeviceState.
class PageTest : public guitest::GuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Makes the page and draws it for one frame.
  template <class P>
  P& Show() {
    auto page = std::make_unique<P>();
    P& ref = *page;
    page_ = std::move(page);
    if (!probe_) probe_ = Probe([this] { DrawPage(); });
    Frames();
    return ref;
  }
  // The content of the row titled `label` in the last Repaint pass; "<no row>" without one.
  std::string Value(const std::string& label) const;
  bool HasRow(const std::string& label) const { return Value(label) != "<no row>"; }
  // Every label's text, in drawing order.
  std::vector<std::string> Labels() const;
  // The labels of `expected` that do not stand in Labels() in that order.
  std::vector<std::string> NotInOrder(const std::vector<std::string>& expected) const;
  // Clicks the caption's button (or toggle) of the last pass; fails the test without one.
  void ClickButton(const std::string& caption, int nth = 0);

  MachineRoot machine;
  // GUI units to pixels. The debug window's: the screen is 720 units high.
  float scale = guitest::kHeight / 720.0f;

 private:
  void DrawPage();  // in a window over the whole screen, as the debug window draws it
  std::unique_ptr<RJFramework::GUIPanel> page_;
  engine::ObjectRef<guitest::GuiProbe> probe_;
};

}  // namespace infotest
