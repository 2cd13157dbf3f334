/*
 * Draws one debug page in a window on each GUI pass and reads it back from the GUI trace. Show
 * makes the page and runs a frame; Value, Labels, NotInOrder and ClickButton then look at the
 * trace items that pass left behind, so they need a page shown first.
 */
#include "PageTestSupport.h"

namespace infotest {

using gui::TraceItem;

void PageTest::SetUp() {
  GuiTest::SetUp();
  ResetDeviceState();
}

// The page is released after the GUI base is torn down, because the probe's callback dereferences
// page_ without a null check.
void PageTest::TearDown() {
  GuiTest::TearDown();
  page_.reset();
  ResetDeviceState();
}

void PageTest::DrawPage() {
  const float saved = gui::Gui::scale();
  gui::Gui::SetScale(scale);
  // Dividing by the scale keeps the window at full screen size in pixels; at the default scale it
  // is 720 units high.
  gui::Gui::Window(
      0, {0, 0, guitest::kWidth / scale, guitest::kHeight / scale}, [this](int) { page_->OnGUI(); },
      "");
  gui::Gui::SetScale(saved);
}

std::string PageTest::Value(const std::string& label) const {
  const auto& items = gui::Trace::items();
  // The bound i + 1 keeps the look at the following item inside the list and also covers an empty
  // trace.
  for (std::size_t i = 0; i + 1 < items.size(); ++i)
    if (items[i].kind == TraceItem::Kind::Label && items[i].text == label &&
        items[i + 1].kind == TraceItem::Kind::Label)
      return items[i + 1].text;
  return "<no row>";
}

std::vector<std::string> PageTest::Labels() const {
  std::vector<std::string> out;
  for (const TraceItem& item : gui::Trace::items())
    if (item.kind == TraceItem::Kind::Label) out.push_back(item.text);
  return out;
}

std::vector<std::string> PageTest::NotInOrder(const std::vector<std::string>& expected) const {
  const std::vector<std::string> labels = Labels();
  std::vector<std::string> missing;
  std::size_t at = 0;
  for (const std::string& want : expected) {
    std::size_t i = at;
    while (i < labels.size() && labels[i] != want) ++i;
    // A missing label leaves the position alone, so the ones after it are still checked: labels A,
    // B, C against A, X, C give only X.
    if (i == labels.size())
      missing.push_back(want);
    else
      at = i + 1;
  }
  return missing;
}

void PageTest::ClickButton(const std::string& caption, int nth) {
  // The count nth drops only on items whose kind and caption match, since the tests before it cut
  // the expression short.
  for (const TraceItem& item : gui::Trace::items())
    if ((item.kind == TraceItem::Kind::Button || item.kind == TraceItem::Kind::Toggle) &&
        item.text == caption && nth-- == 0) {
      Click(Center(item));
      return;
    }
  ADD_FAILURE() << "no button \"" << caption << "\" in the last pass";
}

}  // namespace infotest
