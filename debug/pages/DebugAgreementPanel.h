#pragma once

// The page "MessageLog": the last protocol messages sent and received, each as a coloured
// caption and its printed text, in two lists of 100 (the frequent ids, heartbeat included,
// apart from the rest). It records what CSNetwork::LogMessage raises while the page exists;
// the lists are static, so a new window shows the entries of the previous one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "debug/window/GUIPanel.h"
#include "net/CSNetwork.h"

namespace google::protobuf {
class Message;
}

namespace Message::Agreement {

// One logged message.
struct Node {
  Node(LogType type, std::int32_t id, std::string_view name, std::string content);
  std::string message;  // the caption
  std::string content;  // the full printed text
};

class DebugAgreementPanel : public RJFramework::GUIPanel {
 public:
  static constexpr int MAX_AGREEMENT_COUNT = 100;
  static const std::unordered_set<std::int32_t> FrequencyMSG;
  static const std::vector<std::string> MsgName;
  static std::string stringBuilder;

  using NodeList = std::vector<std::shared_ptr<const Node>>;

  // Subscribes to CSNetwork::LogMessage (AddLog); the destructor unsubscribes.
  DebugAgreementPanel();
  ~DebugAgreementPanel() override;
  DebugAgreementPanel(const DebugAgreementPanel&) = delete;
  DebugAgreementPanel& operator=(const DebugAgreementPanel&) = delete;

  void AddLog();
  // Empties both lists; the selected entry stays shown.
  void Clear();
  // Writes both lists to debugDir + "Message_<yyyyMMdd_HHmmss>.txt" (local time of
  // AgreementTools::Now) and opens the file. Throws std::runtime_error naming the path when the
  // file cannot be written.
  void Save();
  void OnGUI() override;

  // The lists, oldest first.
  static const NodeList& nodesNormal() { return m_NodesNormal; }
  static const NodeList& nodesFrequently() { return m_NodesFrequently; }
  // The text that Save writes.
  static std::string SaveText();

 private:
  void LogMessage(LogType type, std::int32_t id, const google::protobuf::Message* message);

  static NodeList m_NodesFrequently;
  static NodeList m_NodesNormal;

  bool isStartLog = false;
  bool isLastStartLog = false;
  glm::vec2 m_LogScrollPosition{0, 0};
  glm::vec2 m_StackScrollPosition{0, 0};
  std::shared_ptr<const Node> m_SelectNode;
  int selectId = 0;

  int m_LogToken = 0;  // 0: not subscribed
};

}  // namespace Message::Agreement
