#include "debug/pages/DebugConsolePanel.h"

#include <algorithm>
#include <charconv>

#include "debug/window/DebugToolUtil.h"
#include "platform/engine/Application.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"

namespace RJFramework {
namespace {

using engine::LogType;
using gui::Layout;

constexpr glm::vec4 kSelectedBackground{0.5f, 0.5f, 0.5f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};

std::string_view ColorOpen(LogType type) {
  switch (type) {
    case LogType::Warning:
      return "<color=#FFFF00>";
    case LogType::Log:
      return "<color=#FFFFFF>";
    default:
      return "<color=#FF0000>";
  }
}
constexpr std::string_view kColorClose = "</color>";

void AppendLogString(std::string& out, LogType type, std::string_view text) {
  out.append(ColorOpen(type)).append(text).append(kColorClose);
}

long LineCount(std::string_view text) {
  return 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

void SetCaption(std::string& out, std::string_view prefix, int count) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  out.assign(prefix).append(digits, end).append(")");
}

}  // namespace

std::size_t DebugConsolePanel::Node::GetHashCode() const {
  return std::hash<int>{}(static_cast<int>(type)) + std::hash<std::string>{}(message) +
         std::hash<std::string>{}(stackTrace);
}

DebugConsolePanel::DebugConsolePanel() : m_Clock(RealLocalTime) {
  RefreshCaptions();
}

DebugConsolePanel::~DebugConsolePanel() {
  // The engine log outlives the window; a handler left behind would call a dead page.
  OnDisable();
}

void DebugConsolePanel::OnEnable() {
  if (m_LogHandler != 0) return;  // capture each message once
  m_LogHandler = engine::EngineLog::AddHandler(
      [this](const std::string& condition, const std::string& stackTrace, LogType type) {
        OnLog(condition, stackTrace, type);
      });
}

void DebugConsolePanel::OnDisable() {
  if (m_LogHandler == 0) return;
  engine::EngineLog::RemoveHandler(m_LogHandler);
  m_LogHandler = 0;
}

void DebugConsolePanel::OnLog(const std::string& condition, const std::string& stackTrace,
                              LogType type) {
  Node node{type, condition, stackTrace};
  if (auto at = condition.find(STACK_TRACEBACK); at != std::string::npos) {
    node.stackTrace = condition.substr(at + 1);
    node.message.resize(at);
  }
  m_Nodes.push_back(std::move(node));
  const int index = static_cast<int>(m_Nodes.size()) - 1;
  auto [it, first] = m_FirstIndex.try_emplace(&m_Nodes.back(), index);
  m_Counts.push_back(first ? 1 : 0);
  if (!first) ++m_Counts[it->second];

  if (type == LogType::Warning)
    ++m_WarningCount;
  else if (type == LogType::Log)
    ++m_InfoCount;
  else
    ++m_ErrorCount;
  RefreshCaptions();
  if (m_RowsValid && IsListed(index)) AddRow(index);
}

void DebugConsolePanel::Clear() {
  m_FirstIndex.clear();
  m_Nodes.clear();
  m_Counts.clear();
  m_Rows.clear();
  m_RowLines.assign(1, 0);
  m_SelectNode = -1;
  m_SelectCaptionOf = -1;
  m_InfoCount = m_WarningCount = m_ErrorCount = 0;
  RefreshCaptions();
}

std::string DebugConsolePanel::GetLogString(const Node& node) {
  std::string out;
  AppendLogString(out, node.type, node.message);
  return out;
}

void DebugConsolePanel::Enter() {
  if (m_Input.empty()) return;
  DebugToolUtil::LuaDoString(m_Input);  // runs nothing: the shell has no interpreter
  m_Input.clear();
}

std::tm DebugConsolePanel::RealLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void DebugConsolePanel::Save() {
  std::string text;
  for (const Node& node : m_Nodes)
    if (IsShown(node.type)) text.append(node.message).push_back('\n');

  const std::tm local = m_Clock();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  const std::string path = SaveNewFile(std::string("Console_") + stamp, ".txt", text);
  engine::Application::OpenPath(path);
}

bool DebugConsolePanel::IsShown(LogType type) const {
  switch (type) {
    case LogType::Log:
      return m_InfoFilter;
    case LogType::Warning:
      return m_WarningFilter;
    default:
      return m_ErrorFilter;
  }
}

bool DebugConsolePanel::IsListed(int index) const {
  return IsShown(m_Nodes[index].type) && (!m_Collapse || m_Counts[index] > 0);
}

void DebugConsolePanel::RebuildRows() {
  m_Rows.clear();
  m_RowLines.assign(1, 0);
  for (int i = 0, n = static_cast<int>(m_Nodes.size()); i < n; ++i)
    if (IsListed(i)) AddRow(i);
  m_RowsValid = true;
}

void DebugConsolePanel::AddRow(int index) {
  m_Rows.push_back(index);
  m_RowLines.push_back(m_RowLines.back() + LineCount(m_Nodes[index].message));
}

float DebugConsolePanel::RowTop(int row) const {
  return static_cast<float>(row) * m_RowPadding +
         static_cast<float>(m_RowLines[static_cast<std::size_t>(row)]) * m_LineHeight;
}

void DebugConsolePanel::RefreshCaptions() {
  SetCaption(m_InfoCaption, "Info Filter(", m_InfoCount);
  SetCaption(m_WarningCaption, "Warning Filter(", m_WarningCount);
  SetCaption(m_ErrorCaption, "Error Filter(", m_ErrorCount);
}

void DebugConsolePanel::OnGUI() {
  DrawToolbar();
  DrawList();
  DrawDetail();
  DrawCommand();
  HandleReturnKey();
}

void DebugConsolePanel::DrawToolbar() {
  const gui::Style& button = gui::Gui::skin().button;
  const auto height = Layout::Height(TOOLBAR_HEIGHT);
  Layout::BeginRow();
  if (Layout::Button("Clear All", {height})) Clear();
  if (Layout::Button("Save", {height})) Save();
  const bool collapse = Layout::Toggle(m_Collapse, "Collapse", button, {height});
  const bool info = Layout::Toggle(m_InfoFilter, m_InfoCaption, button, {height});
  const bool warning = Layout::Toggle(m_WarningFilter, m_WarningCaption, button, {height});
  const bool error = Layout::Toggle(m_ErrorFilter, m_ErrorCaption, button, {height});
  Layout::EndRow();
  if (collapse != m_Collapse || info != m_InfoFilter || warning != m_WarningFilter ||
      error != m_ErrorFilter) {
    m_Collapse = collapse;
    m_InfoFilter = info;
    m_WarningFilter = warning;
    m_ErrorFilter = error;
    m_RowsValid = false;
  }
}

void DebugConsolePanel::DrawList() {
  if (!m_RowsValid) RebuildRows();
  gui::Style& label = gui::Gui::skin().label;
  m_LogScrollPosition = Layout::BeginScroll(m_LogScrollPosition);
  Layout::BeginColumn(gui::Gui::skin().box);
  // A row of n lines is as tall as its padding and n lines.
  const float oneLine = label.CalcSize("|").y;
  m_LineHeight = label.CalcSize("|\n|").y - oneLine;
  m_RowPadding = oneLine - m_LineHeight;
  auto clip = gui::ListClipper::Begin(static_cast<int>(m_Rows.size()),
                                      [this](int row) { return RowTop(row); });
  for (int i = clip.first; i < clip.last; ++i) DrawRow(m_Rows[i]);
  gui::ListClipper::End(clip);
  Layout::EndColumn();
  Layout::EndScroll();
}

void DebugConsolePanel::DrawRow(int index) {
  gui::Style& label = gui::Gui::skin().label;
  const Node& node = m_Nodes[index];
  const bool selected = index == m_SelectNode;
  if (selected) {
    gui::Gui::SetBackgroundTint(kSelectedBackground);
    label.normal.background = gfx::Texture2D::whiteTexture();
  }
  m_RowText.clear();
  AppendLogString(m_RowText, node.type, node.message);
  const gui::Rect rect = gui::Layout::ReserveRect(m_RowText, label);
  const bool clicked = gui::Gui::Button(rect, m_RowText, &label);
  if (clicked) m_SelectNode = index;
  if (clicked || selected) {
    gui::Gui::SetBackgroundTint(kWhite);
    label.normal.background = nullptr;
  }

  const int count = m_Collapse ? m_Counts[index] : 1;
  if (count < 2) return;
  char digits[16];
  const std::string_view text(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
  const gui::Style& box = gui::Gui::skin().box;
  const float width = box.CalcSize(text).x;
  gui::Gui::Label({rect.x + rect.width - width, rect.y, width, rect.height}, text, &box);
}

void DebugConsolePanel::DrawDetail() {
  m_StackScrollPosition =
      Layout::BeginScroll(m_StackScrollPosition, {Layout::Height(DETAIL_HEIGHT)});
  Layout::BeginColumn(gui::Gui::skin().box);
  if (m_SelectNode >= 0) {
    const Node& node = m_Nodes[m_SelectNode];
    if (m_SelectCaptionOf != m_SelectNode) {
      m_SelectCaption.clear();
      AppendLogString(m_SelectCaption, node.type, node.message);
      m_SelectCaptionOf = m_SelectNode;
    }
    Layout::BeginRow();
    Layout::Label(m_SelectCaption);
    if (Layout::Button("COPY", {Layout::Width(COPY_WIDTH), Layout::Height(COPY_HEIGHT)}))
      gui::Clipboard::Set(node.message + "\n\n" + node.stackTrace);
    Layout::EndRow();
    Layout::Label(node.stackTrace);
  }
  Layout::EndColumn();
  Layout::EndScroll();
}

void DebugConsolePanel::DrawCommand() {
  Layout::BeginRow();
  gui::Gui::NameNextControl(INPUT_NAME);
  m_Input = Layout::TextArea(m_Input);
  if (Layout::Button("Enter", {Layout::Width(ENTER_WIDTH)})) Enter();
  Layout::EndRow();
}

void DebugConsolePanel::HandleReturnKey() {
  const gui::Event& event = gui::Event::current();
  if (event.type() != gui::EventType::KeyUp || event.keyCode() != gui::KeyCode::Return) return;
  if (gui::Gui::focusedControl() == INPUT_NAME) {
    Enter();
    gui::Gui::Focus("");
  } else {
    gui::Gui::Focus(INPUT_NAME);
  }
}

}  // namespace RJFramework
