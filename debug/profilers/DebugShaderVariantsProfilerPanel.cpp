/*
 * Groups the loaded materials that have keywords by shader name and keyword list, and draws the
 * groups as a table. TakeSample does the gathering and runs when the button is pressed;
 * DrawContent then shows the stored result on each pass until the next press. The sample time
 * doubles as the sign that a sample exists.
 */
#include "debug/profilers/DebugShaderVariantsProfilerPanel.h"

#include <algorithm>

#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

// Separators go between texts only: "A" and "B" with " " give "A B", and an empty span gives an
// empty string.
std::string DebugShaderVariantsProfilerPanel::Concat(std::span<const std::string> texts,
                                                     std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

int DebugShaderVariantsProfilerPanel::SampleComparer(const Sample& a, const Sample& b) {
  return TextCollation()(a.name, b.name);
}

void DebugShaderVariantsProfilerPanel::TakeSample() {
  // Set even if no material qualifies, so the page can report 0 variants instead of asking for a
  // sample.
  m_SampleTime = wallClock();
  m_Samples.clear();
  for (const gfx::Material* material : engine::Objects::OfType<gfx::Material>()) {
    const std::vector<std::string> keywords = material->shaderKeywords();
    if (keywords.empty()) continue;
    const gfx::Shader* shader = material->shader();
    // Keywords are joined in the order received, so that order is part of the key. Shader "Lit"
    // with FOG and SHADOW gives "Lit:FOG SHADOW".
    const std::string key = (shader ? shader->name() : std::string()) + ":" + Concat(keywords, " ");
    auto it = std::find_if(m_Samples.begin(), m_Samples.end(),
                           [&](const Sample& s) { return s.name == key; });
    // Later materials with the same key only raise the count; the name shown stays that of the
    // first.
    if (it != m_Samples.end())
      it->count += 1;
    else
      m_Samples.push_back({key, material->name(), 1});
  }
  // One collation object serves the whole sort, where SampleComparer would build one per
  // comparison.
  const TextCollation order;
  std::stable_sort(m_Samples.begin(), m_Samples.end(),
                   [&](const Sample& a, const Sample& b) { return order(a.name, b.name) < 0; });
}

void DebugShaderVariantsProfilerPanel::DrawContent() {
  using gui::Layout;
  Layout::Label("<b>Shader Variants Information</b>");
  Layout::BeginColumn(gui::Gui::skin().box);
  if (Layout::Button("Take Sample for Shader Variants", {Layout::Height(30)})) TakeSample();
  if (!hasSample()) {
    Layout::Label("<b>Please take sample for Shader Variants first.</b>");
  } else {
    Layout::Label("<b>" + std::to_string(m_Samples.size()) + " Shader Variants obtained at " +
                  SampleTimeText(m_SampleTime) + ".</b>");
    if (!m_Samples.empty()) {
      Layout::BeginRow();
      Layout::Label("<b>Name</b>");
      Layout::Label("<b>Material</b>", {Layout::Width(240)});
      Layout::Label("<b>Count</b>", {Layout::Width(80)});
      Layout::EndRow();
    }
    for (const Sample& s : m_Samples) {
      Layout::BeginRow();
      Layout::Label(s.name);
      Layout::Label(s.material, {Layout::Width(240)});
      Layout::Label(std::to_string(s.count), {Layout::Width(80)});
      Layout::EndRow();
    }
  }
  Layout::EndColumn();
}

}  // namespace RJFramework
