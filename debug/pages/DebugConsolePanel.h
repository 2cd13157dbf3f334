#pragma once

// The console page: every message that reaches the engine log while the window is enabled, as
// a coloured list with per-type filters, collapsing of repeated entries, the stack trace of the
// selected entry, a save to a text file and a command field.
//
// The list grows without a limit, so a pass never walks it: the count of each distinct entry
// and the rows to show are kept as entries arrive (rebuilt only when a filter, collapsing or
// the list is cleared), and only the rows in view are laid out. A row shows its whole message,
// as tall as its lines: the lines before each row are summed as rows are added, so that the
// rows in view are found by a halving search.

#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "debug/window/GUIPanel.h"
#include "platform/engine/EngineLog.h"

namespace RJFramework {

class DebugConsolePanel : public GUIPanel {
 public:
  // One captured entry.
  class Node {
   public:
    engine::LogType type = engine::LogType::Log;
    std::string message;     // without an embedded traceback
    std::string stackTrace;  // the engine's, or the traceback cut from the message

    bool operator==(const Node& other) const = default;
    // The sum of the fields' hashes.
    std::size_t GetHashCode() const;
  };

  // A script runtime embeds its traceback in the error text after this marker.
  static constexpr std::string_view STACK_TRACEBACK = "\nstack traceback:";
  static constexpr std::string_view INPUT_NAME = "DebugConsolePanel.Input";
  static constexpr float TOOLBAR_HEIGHT = 30;
  static constexpr float DETAIL_HEIGHT = 120;
  static constexpr float COPY_WIDTH = 60;
  static constexpr float COPY_HEIGHT = 30;
  static constexpr float ENTER_WIDTH = 100;

  // The local time that names a save; the real clock unless a test sets another.
  using LocalClock = std::function<std::tm()>;

  DebugConsolePanel();
  ~DebugConsolePanel() override;
  DebugConsolePanel(const DebugConsolePanel&) = delete;
  DebugConsolePanel& operator=(const DebugConsolePanel&) = delete;

  int infoCount() const { return m_InfoCount; }
  int warningCount() const { return m_WarningCount; }
  int errorCount() const { return m_ErrorCount; }

  // Subscribe and unsubscribe OnLog to the engine log's main-thread messages.
  void OnEnable() override;
  void OnDisable() override;
  void OnLog(const std::string& condition, const std::string& stackTrace, engine::LogType type);

  void Clear();
  // Writes the shown messages to debugDir()/Console_<yyyyMMdd_HHmmss>.txt and opens it; a
  // failed write throws with the path in its text (the GUI pass logs it).
  void Save();
  void Enter();

  void OnGUI() override;

  static std::string GetLogString(const Node& node);

  const std::deque<Node>& nodes() const { return m_Nodes; }
  void SetClock(LocalClock clock) { m_Clock = std::move(clock); }
  static std::tm RealLocalTime();

 private:
  struct NodeRefHash {
    std::size_t operator()(const Node* n) const { return n->GetHashCode(); }
  };
  struct NodeRefEqual {
    bool operator()(const Node* a, const Node* b) const { return *a == *b; }
  };

  bool IsShown(engine::LogType type) const;
  bool IsListed(int index) const;
  void RebuildRows();
  void AddRow(int index);
  // Height (units) of the rows before row `row` of the list, spacing apart.
  float RowTop(int row) const;
  void RefreshCaptions();
  void DrawToolbar();
  void DrawList();
  void DrawRow(int index);
  void DrawDetail();
  void DrawCommand();
  void HandleReturnKey();

  bool m_Collapse = true;
  bool m_InfoFilter = false;
  bool m_WarningFilter = false;
  bool m_ErrorFilter = true;
  int m_InfoCount = 0;
  int m_WarningCount = 0;
  int m_ErrorCount = 0;
  glm::vec2 m_LogScrollPosition{0, 0};
  glm::vec2 m_StackScrollPosition{0, 0};
  std::string m_Input;
  // A deque keeps every entry where it is while the list grows: the count map points at them.
  std::deque<Node> m_Nodes;
  int m_SelectNode = -1;  // index into m_Nodes, -1: none

  int m_LogHandler = 0;  // engine log subscription, 0: none
  // Each distinct entry, by value, to the index of its first occurrence.
  std::unordered_map<const Node*, int, NodeRefHash, NodeRefEqual> m_FirstIndex;
  // Per entry: the number of equal entries when it is the first of them, else 0.
  std::vector<int> m_Counts;
  // Indices of the entries that the list shows, in order; rebuilt when m_RowsValid is false.
  std::vector<int> m_Rows;
  // Per row and one more: the lines of the rows before it.
  std::vector<long> m_RowLines{0};
  bool m_RowsValid = false;
  float m_LineHeight = 0, m_RowPadding = 0;  // of the label style, this pass
  // Reused texts, so that a pass without new entries allocates nothing.
  std::string m_InfoCaption, m_WarningCaption, m_ErrorCaption;
  std::string m_RowText;
  std::string m_SelectCaption;
  int m_SelectCaptionOf = -1;
  LocalClock m_Clock;
};

}  // namespace RJFramework
