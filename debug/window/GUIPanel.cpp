#include "debug/window/GUIPanel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "platform/gui/GUI.h"

namespace RJFramework {
namespace {

using gui::Layout;

constexpr float kPageLabelWidth = 80;
constexpr float kToolbarHeight = 30;

// Halves go to the even neighbour, as the slider's integer and the frame rates round.
int RoundHalfEven(float value) {
  return static_cast<int>(std::nearbyint(value));
}

// An optional sign and surrounding blanks, as a typed number may carry.
bool ParseInt32(const std::string& text, int* out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end != begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, *out);
  return ec == std::errc() && ptr == end && begin != end;
}

GUIPanel* FindChild(const std::vector<std::unique_ptr<GUIPanel>>& panels, std::string_view name) {
  for (const auto& p : panels)
    if (p->panelName == name) return p.get();
  return nullptr;
}

}  // namespace

// --- rows ---

void GUIPanel::DrawItem(std::string_view title, std::string_view content, float titleWidth) {
  Layout::BeginRow();
  Layout::Label(title, {Layout::Width(titleWidth)});
  Layout::Label(content);
  Layout::EndRow();
}

bool GUIPanel::DrawItemButton(std::string_view title, std::string_view content,
                              std::string_view buttonCaption, float titleWidth, float buttonWidth) {
  Layout::BeginRow();
  Layout::Label(title, {Layout::Width(titleWidth)});
  Layout::Label(content);
  bool clicked = Layout::Button(buttonCaption, {Layout::Width(buttonWidth)});
  Layout::EndRow();
  return clicked;
}

bool GUIPanel::DrawToggle(std::string_view title, bool value) {
  Layout::BeginRow();
  Layout::Label(title, {Layout::Width(TITLE_WIDTH)});
  if (Layout::Button(value ? "True" : "False", {Layout::Width(BUTTON_WIDTH)})) value = !value;
  Layout::EndRow();
  return value;
}

int GUIPanel::IntSlider(std::string_view title, int value, int minValue, int maxValue) {
  Layout::BeginRow();
  Layout::Label(title, {Layout::Width(TITLE_WIDTH)});
  float slid = Layout::Slider(static_cast<float>(value), static_cast<float>(minValue),
                              static_cast<float>(maxValue));
  int result = RoundHalfEven(slid);
  std::string typed = Layout::TextField(std::to_string(result), {Layout::Width(BUTTON_WIDTH)});
  // A typed number wins, even outside the slider's range.
  int parsed = 0;
  if (ParseInt32(typed, &parsed)) result = parsed;
  Layout::EndRow();
  return result;
}

int GUIPanel::DrawPage(int page, int total, int onePage) {
  const int last = total > 0 && onePage > 0 ? (total - 1) / onePage : 0;
  Layout::BeginRow();
  if (Layout::Button("<", {Layout::ExpandWidth(true)}) && page >= 1) --page;
  page = std::clamp(page, 0, last);
  gui::Style& label = gui::Gui::skin().label;
  label.alignment = gui::Align::TopCenter;
  Layout::Label(std::to_string(page + 1) + "/" + std::to_string(last + 1),
                {Layout::Width(kPageLabelWidth)});
  label.alignment = gui::Align::TopLeft;
  if (Layout::Button(">", {Layout::ExpandWidth(true)}) && page < last) ++page;
  Layout::EndRow();
  return page;
}

std::string GUIPanel::debugDir() {
  std::string dir = engine::Application::persistentDataPath() + "/DebugTool/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) engine::EngineLog::Error("cannot create the debug folder " + dir + ": " + ec.message());
  return dir;
}

namespace {
std::string NumberedPath(const std::string& dir, std::string_view name, std::string_view extension,
                         int n) {
  std::string path = dir;
  path.append(name);
  if (n > 1) path.append("_").append(std::to_string(n));
  return path.append(extension);
}
}  // namespace

std::string GUIPanel::NewFilePath(std::string_view name, std::string_view extension) {
  const std::string dir = debugDir();
  for (int n = 1;; ++n) {
    std::string path = NumberedPath(dir, name, extension, n);
    std::error_code ec;
    // A folder that cannot be read gives its path too: the open that follows says why.
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

std::string GUIPanel::SaveNewFile(std::string_view name, std::string_view extension,
                                  std::string_view text) {
  const std::string dir = debugDir();
  std::string temporary = dir + "." + std::string(name) + std::string(extension) + ".XXXXXX";
  auto fail = [&](const std::string& path, int err) -> std::runtime_error {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  };
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw fail(NumberedPath(dir, name, extension, 1), errno);
  auto drop = [&](int err, const std::string& path) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(path, err);
  };
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw drop(n < 0 ? errno : EIO, temporary);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) throw drop(errno, temporary);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throw fail(temporary, err);
  }
  engine::KillPoint::Hit("debug-save-written");
  // A link never replaces a file: a name another save took in the meantime is passed over.
  for (int n = 1;; ++n) {
    const std::string path = NumberedPath(dir, name, extension, n);
    if (::link(temporary.c_str(), path.c_str()) == 0) {
      ::unlink(temporary.c_str());
      return path;
    }
    if (errno != EEXIST) {
      const int err = errno;
      ::unlink(temporary.c_str());
      throw fail(path, err);
    }
  }
}

// --- groups ---

GUIPanel* GUIPanelGroup::selectPanel() const {
  if (m_SelectIndex < 0 || m_SelectIndex >= static_cast<int>(m_Panels.size())) return nullptr;
  return m_Panels[static_cast<std::size_t>(m_SelectIndex)].get();
}

GUIPanel* GUIPanelGroup::GetPanel(std::string_view path) const {
  if (path.empty()) return const_cast<GUIPanelGroup*>(this);
  const GUIPanelGroup* group = this;
  while (true) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    GUIPanel* found = FindChild(group->m_Panels, segment);
    if (slash == std::string_view::npos) return found;
    if (!found || !found->isGroup()) return nullptr;
    group = static_cast<const GUIPanelGroup*>(found);
    path.remove_prefix(slash + 1);
  }
}

GUIPanel* GUIPanelGroup::AddPanel(std::string_view path, std::unique_ptr<GUIPanel> panel) {
  if (!panel) return nullptr;
  std::size_t slash = path.rfind('/');
  GUIPanelGroup* parent = this;
  if (slash == std::string_view::npos) {
    panel->panelName = std::string(path);
  } else {
    panel->panelName = std::string(path.substr(slash + 1));
    GUIPanel* found = GetPanel(path.substr(0, slash));
    if (!found || !found->isGroup()) {
      engine::EngineLog::Error("add panel " + std::string(path) + " failed!");
      return nullptr;
    }
    parent = static_cast<GUIPanelGroup*>(found);
  }
  parent->m_Panels.push_back(std::move(panel));
  parent->m_ToolbarNames.clear();
  parent->m_ToolbarNamesValid = false;
  return parent->m_Panels.back().get();
}

void GUIPanelGroup::OnEnable() {
  for (auto& p : m_Panels) p->OnEnable();
}

void GUIPanelGroup::OnDisable() {
  for (auto& p : m_Panels) p->OnDisable();
}

void GUIPanelGroup::OnEnter() {
  if (GUIPanel* p = selectPanel()) p->OnEnter();
}

void GUIPanelGroup::OnLeave() {
  if (GUIPanel* p = selectPanel()) p->OnLeave();
}

void GUIPanelGroup::Update() {
  if (GUIPanel* p = selectPanel()) p->Update();
}

void GUIPanelGroup::OnGUI() {
  if (!m_ToolbarNamesValid) {
    CalcToolbarNames();
    m_ToolbarNamesValid = true;
  }
  int index = Layout::Toolbar(m_SelectIndex, m_ToolbarNames, {Layout::Height(kToolbarHeight)});
  if (index != m_SelectIndex) OnToolbarIndex(index);
  if (GUIPanel* p = selectPanel()) p->OnGUI();
}

void GUIPanelGroup::CalcToolbarNames() {
  m_ToolbarNames.clear();
  m_ToolbarNames.reserve(m_Panels.size());
  for (const auto& p : m_Panels) m_ToolbarNames.push_back("<b>" + p->panelName + "</b>");
}

void GUIPanelGroup::OnToolbarIndex(int index) {
  if (GUIPanel* p = selectPanel()) p->OnLeave();
  m_SelectIndex = index;
  if (GUIPanel* p = selectPanel()) p->OnEnter();
}

// --- scroll page ---

void GUIScrollPanel::OnGUI() {
  m_ScrollPosition = Layout::BeginScroll(m_ScrollPosition);
  DrawContent();
  Layout::EndScroll();
}

}  // namespace RJFramework
