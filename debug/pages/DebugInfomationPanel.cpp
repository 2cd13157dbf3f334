#include "debug/pages/DebugInfomationPanel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/gui/GUI.h"

namespace RJFramework {
namespace {

template <class F>
std::string Shortest(F value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string DebugInfomationPanel::Text(bool value) {
  return value ? "True" : "False";
}
std::string DebugInfomationPanel::Text(int value) {
  return std::to_string(value);
}
std::string DebugInfomationPanel::Text(long value) {
  return std::to_string(value);
}
std::string DebugInfomationPanel::Text(float value) {
  return Shortest(value);
}
std::string DebugInfomationPanel::Text(double value) {
  return Shortest(value);
}

std::string DebugInfomationPanel::Text(glm::vec2 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
  return buf;
}

std::string DebugInfomationPanel::Text(glm::vec3 v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

void DebugInfomationPanel::OnGUI() {
  GUIScrollPanel::OnGUI();
  m_TitleWidth = m_PassTitleWidth;
  m_PassTitleWidth = 0;
}

float DebugInfomationPanel::TitleWidth(std::string_view title) {
  m_PassTitleWidth = std::max(m_PassTitleWidth, gui::Gui::skin().label.CalcSize(title).x);
  return std::max({TITLE_WIDTH, m_TitleWidth, m_PassTitleWidth});
}

void DebugInfomationPanel::BeginPage(std::string_view title) {
  gui::Layout::Label(title);
  BeginBox();
}

void DebugInfomationPanel::BeginBox() {
  gui::Layout::BeginColumn(gui::Gui::skin().box);
}

void DebugInfomationPanel::EndBox() {
  gui::Layout::EndColumn();
}

void DebugInfomationPanel::SwitchButtons(const std::function<void(bool)>& set) {
  gui::Layout::BeginRow();
  const bool enable = gui::Layout::Button("Enable", {gui::Layout::Height(SWITCH_BUTTON_HEIGHT)});
  const bool disable = gui::Layout::Button("Disable", {gui::Layout::Height(SWITCH_BUTTON_HEIGHT)});
  gui::Layout::EndRow();
  if (enable) set(true);
  if (disable) set(false);
}

}  // namespace RJFramework
