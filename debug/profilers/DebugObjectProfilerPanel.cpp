/*
 * Draws the object page as two columns: the list of snapshots on the left, and on the right the
 * selected snapshot or its difference from the one before. The list is drawn first, so a press on
 * "Take Sample" or on a row already decides what the right column shows in the same pass. The
 * selection, compare toggle, opened type and page number are members that persist between passes
 * and steer the drawing. Layout groups nest, so each Begin call needs its End on every path.
 */
#include "debug/profilers/DebugObjectProfilerPanel.h"

#include <algorithm>

#include "debug/profilers/ProfilerTypeNames.h"
#include "debug/window/DebugToolUtil.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

// The two lists run in parallel: entry i of m_CompareTimeSamples is the difference that belongs to
// m_TimeSamples[i]. The selection is found by pointer identity and must therefore be an element of
// m_TimeSamples. The result is a borrowed pointer; the panel keeps ownership.
const DebugObjectProfilerPanel::TimeSample* DebugObjectProfilerPanel::shownTimeSample() const {
  if (!m_SelecedTimeSample) return nullptr;
  if (!m_Compare) return m_SelecedTimeSample.get();
  auto it = std::find(m_TimeSamples.begin(), m_TimeSamples.end(), m_SelecedTimeSample);
  return m_CompareTimeSamples[static_cast<std::size_t>(it - m_TimeSamples.begin())].get();
}

void DebugObjectProfilerPanel::OnGUI() {
  using gui::Layout;
  Layout::BeginRow();
  DrawSampleList();
  if (const TimeSample* shown = shownTimeSample()) {
    Layout::BeginColumn();
    m_ContentPosition = Layout::BeginScroll(m_ContentPosition);
    DrawContent(*shown);
    Layout::EndScroll();
    Layout::EndColumn();
  }
  Layout::EndRow();
}

void DebugObjectProfilerPanel::DrawSampleList() {
  using gui::Gui;
  using gui::Layout;
  Layout::BeginColumn({Layout::Width(250)});
  if (Layout::Button("Take Sample", {Layout::Height(30)})) TakeSample();
  Layout::BeginColumn(Gui::skin().box);
  m_ListPosition = Layout::BeginScroll(m_ListPosition);
  // This refers to the style inside the shared skin, not to a copy. A change made for the selected
  // row would show on later labels if it were not undone after the button.
  gui::Style& label = Gui::skin().label;
  for (std::size_t i = 0; i < m_TimeSamples.size(); ++i) {
    const auto& sample = m_TimeSamples[i];
    const bool selected = sample == m_SelecedTimeSample;
    if (selected) {
      Gui::SetBackgroundTint({0.5f, 0.5f, 0.5f, 1.0f});
      label.normal.background = gfx::Texture2D::whiteTexture();
    }
    const bool pressed = Layout::Button(std::to_string(sample->count) + " Objects (" +
                                            DebugToolUtil::GetSizeString(sample->size) + ") at " +
                                            std::to_string(sample->time) + "s",
                                        label);
    if (selected) {
      Gui::SetBackgroundTint({1, 1, 1, 1});
      label.normal.background = nullptr;
    }
    // The pressed row gets its highlight on the next pass, but the content column already uses it
    // in this one.
    if (pressed) m_SelecedTimeSample = sample;
  }
  Layout::EndScroll();
  Layout::EndColumn();
  Layout::EndColumn();
}

void DebugObjectProfilerPanel::DrawContent(const TimeSample& shown) {
  using gui::Layout;
  Layout::BeginRow();
  m_Compare = Layout::Toggle(m_Compare, "<b>Compare With Previous Sample</b>");
  const bool save = Layout::Button("Save", {Layout::Width(80)});
  Layout::EndRow();
  // The shown sample may change with the toggle; the save takes what this pass showed.
  if (save) SaveTimeSample(shown, m_Compare);
  for (const TypeSample& t : shown.typeSamples) {
    if (m_SelectedType && t.type != *m_SelectedType) continue;
    DrawTypeSample(t);
  }
}

void DebugObjectProfilerPanel::DrawTypeSample(const TypeSample& t) {
  using gui::Gui;
  using gui::Layout;
  // Read once, before the button can change m_SelectedType, so that page size, start row and page
  // control agree for the rest of this pass. Pressing "Detail" does affect the caller's loop at
  // once: the types after this one are skipped.
  const bool opened = m_SelectedType.has_value();
  const int pageSize = opened ? ShowSampleCountSelected : ShowSampleCount;
  Layout::BeginRow();
  Layout::Label("<b>" + std::to_string(t.count) + " " + TypeNameOf(t.type).shortName + " (" +
                DebugToolUtil::GetSizeString(t.size) + ")</b>");
  if (Layout::Button(opened ? "All" : "Detail", {Layout::Width(80)})) {
    if (opened) {
      m_SelectedType.reset();
    } else {
      m_SelectPage = 0;
      m_SelectedType = t.type;
    }
  }
  Layout::EndRow();

  Layout::BeginColumn(Gui::skin().box);
  Layout::BeginRow();
  Layout::Label("<b>Name</b>");
  Layout::Label("<b>Desc</b>", {Layout::Width(300)});
  Layout::Label("<b>Count</b>", {Layout::Width(80)});
  Layout::Label("<b>Size</b>", {Layout::Width(80)});
  Layout::EndRow();
  const int total = static_cast<int>(t.samples.size());
  // With 250 rows and page index 2, start is 200 and end is min(250, 300) = 250, so rows 200 to
  // 249 are drawn. A closed type shows its first 5 rows at most.
  const int start = opened ? pageSize * m_SelectPage : 0;
  const int end = std::min(total, start + pageSize);
  for (int i = std::max(0, start); i < end; ++i) {
    const Sample& s = t.samples[static_cast<std::size_t>(i)];
    Layout::BeginRow();
    Layout::Label(s.name);
    Layout::Label(s.desc, {Layout::Width(300)});
    Layout::Label(std::to_string(s.count), {Layout::Width(80)});
    Layout::Label(DebugToolUtil::GetSizeString(s.size), {Layout::Width(80)});
    Layout::EndRow();
  }
  Layout::EndColumn();
  // The returned page takes effect on the next pass, since the rows are already drawn.
  if (opened) m_SelectPage = DrawPage(m_SelectPage, total, pageSize);
}

}  // namespace RJFramework
