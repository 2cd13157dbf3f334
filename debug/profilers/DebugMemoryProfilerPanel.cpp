#include "debug/profilers/DebugMemoryProfilerPanel.h"

#include <algorithm>

#include "debug/window/DebugToolUtil.h"
#include "platform/engine/Object.h"
#include "platform/gui/GUI.h"
#include "platform/profiler/Profiler.h"

namespace RJFramework {
namespace {

std::string Highlighted(const std::string& text, bool on) {
  return on ? "<color=yellow>" + text + "</color>" : text;
}

}  // namespace

std::string DebugMemoryProfilerPanelBase::GetSizeString(std::int64_t size) {
  // Only negative sizes differ from DebugToolUtil's text, whose unit follows the magnitude.
  if (size <= 1023) return std::to_string(size) + " Bytes";
  return DebugToolUtil::GetSizeString(size);
}

namespace {
int Compare(const DebugMemoryProfilerPanelBase::Sample& a,
            const DebugMemoryProfilerPanelBase::Sample& b, const TextCollation& order) {
  if (a.Size() != b.Size()) return a.Size() > b.Size() ? -1 : 1;
  if (int c = order(a.Type(), b.Type())) return c;
  return order(a.Name(), b.Name());
}
}  // namespace

int DebugMemoryProfilerPanelBase::SampleComparer(const Sample& a, const Sample& b) {
  return Compare(a, b, TextCollation());
}

void DebugMemoryProfilerPanelBase::TakeSample() {
  m_SampleTime = wallClock();
  m_SampleSize = 0;
  m_DuplicateSampleSize = 0;
  m_DuplicateSimpleCount = 0;
  m_Samples.clear();
  for (engine::Object* obj : engine::Objects::All()) {
    if (!m_Accepts(*obj)) continue;
    const std::int64_t size = profiler::Profiler::ObjectBytes(obj);
    m_SampleSize += size;
    m_Samples.emplace_back(obj->name(), TypeNameOf(*obj).shortName, size);
  }
  const TextCollation order;
  std::stable_sort(m_Samples.begin(), m_Samples.end(),
                   [&](const Sample& a, const Sample& b) { return Compare(a, b, order) < 0; });
  for (std::size_t i = 1; i < m_Samples.size(); ++i) {
    const Sample& before = m_Samples[i - 1];
    Sample& row = m_Samples[i];
    if (row.Name() != before.Name() || row.Type() != before.Type() || row.Size() != before.Size())
      continue;
    row.SetHighlight(true);
    m_DuplicateSampleSize += row.Size();
    m_DuplicateSimpleCount += 1;
  }
}

void DebugMemoryProfilerPanelBase::DrawContent() {
  using gui::Layout;
  const std::string& t = m_TypeName;
  Layout::Label("<b>" + t + " Runtime Memory Information</b>");
  Layout::BeginColumn(gui::Gui::skin().box);
  if (Layout::Button("Take Sample for " + t, {Layout::Height(30)})) TakeSample();
  if (!hasSample()) {
    Layout::Label("<b>Please take sample for " + t + " first.</b>");
    Layout::EndColumn();
    return;
  }
  std::string summary = "<b>" + std::to_string(m_Samples.size()) + " " + t + "s (" +
                        GetSizeString(m_SampleSize) + ") obtained at " +
                        SampleTimeText(m_SampleTime);
  if (m_DuplicateSimpleCount > 0)
    summary += ", while " + std::to_string(m_DuplicateSimpleCount) + " " + t + "s (" +
               GetSizeString(m_DuplicateSampleSize) + ") might be duplicated";
  Layout::Label(summary + ".</b>");
  if (!m_Samples.empty()) {
    Layout::BeginRow();
    Layout::Label("<b>" + t + " Name</b>");
    Layout::Label("<b>Type</b>", {Layout::Width(240)});
    Layout::Label("<b>Size</b>", {Layout::Width(80)});
    Layout::EndRow();
  }
  const std::size_t shown = std::min<std::size_t>(m_Samples.size(), ShowSampleCount);
  for (std::size_t i = 0; i < shown; ++i) {
    const Sample& row = m_Samples[i];
    Layout::BeginRow();
    Layout::Label(Highlighted(row.Name(), row.Highlight()));
    Layout::Label(Highlighted(row.Type(), row.Highlight()), {Layout::Width(240)});
    Layout::Label(Highlighted(GetSizeString(row.Size()), row.Highlight()), {Layout::Width(80)});
    Layout::EndRow();
  }
  Layout::EndColumn();
}

}  // namespace RJFramework
