#include "debug/pages/DebugAgreementPanel.h"

#include <utility>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "debug/pages/AgreementTools.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"

namespace Message::Agreement {

namespace {

DebugAgreementPanel::NodeList PreSized() {
  DebugAgreementPanel::NodeList list;
  list.reserve(DebugAgreementPanel::MAX_AGREEMENT_COUNT);
  return list;
}

}  // namespace

const std::unordered_set<std::int32_t> DebugAgreementPanel::FrequencyMSG = {
    100101, 100102, 108196, 102103, 238103, 238102, 102117,
    105106, 105114, 102106, 105101, 105102, 101112, 102114};
const std::vector<std::string> DebugAgreementPanel::MsgName = {"普通Msg", "频繁Msg"};
std::string DebugAgreementPanel::stringBuilder = [] {
  std::string s;
  s.reserve(1024);
  return s;
}();
DebugAgreementPanel::NodeList DebugAgreementPanel::m_NodesFrequently = PreSized();
DebugAgreementPanel::NodeList DebugAgreementPanel::m_NodesNormal = PreSized();

Node::Node(LogType type, std::int32_t id, std::string_view name, std::string content)
    : message(AgreementTools::GetLogString(type, id, name)), content(std::move(content)) {}

DebugAgreementPanel::DebugAgreementPanel() {
  AddLog();
}

DebugAgreementPanel::~DebugAgreementPanel() {
  if (m_LogToken) net::CSNetwork::LogMessage.Remove(m_LogToken);
}

void DebugAgreementPanel::AddLog() {
  if (m_LogToken) return;  // one subscription a page: a message is recorded once
  m_LogToken = net::CSNetwork::LogMessage.Add(
      [this](LogType type, std::int32_t id, const google::protobuf::Message* message) {
        LogMessage(type, id, message);
      });
}

void DebugAgreementPanel::LogMessage(LogType type, std::int32_t id,
                                     const google::protobuf::Message* message) {
  std::string text = AgreementTools::Print(type, message);
  NodeList& list = FrequencyMSG.contains(id) ? m_NodesFrequently : m_NodesNormal;
  if (list.size() >= static_cast<std::size_t>(MAX_AGREEMENT_COUNT)) list.erase(list.begin());
  const std::string name = message ? message->GetDescriptor()->name() : "null";
  auto node = std::make_shared<const Node>(type, id, name, std::move(text));
  if (isStartLog) engine::EngineLog::Info(node->message);
  list.push_back(std::move(node));
}

void DebugAgreementPanel::Clear() {
  stringBuilder.clear();
  m_NodesNormal.clear();
  m_NodesFrequently.clear();
}

std::string DebugAgreementPanel::SaveText() {
  std::string text;
  auto line = [&text](std::string_view s) {
    text.append(s);
    text.push_back('\n');
  };
  line("------------ Normal Msg -------------");
  for (const auto& node : m_NodesNormal) line(node->content);
  line("-------------------------------------");
  line("---------- Frequently Msg -----------");
  for (const auto& node : m_NodesFrequently) line(node->content);
  return text;
}

void DebugAgreementPanel::Save() {
  const std::string path =
      SaveNewFile("Message_" + AgreementTools::LocalTime(AgreementTools::Now(), "%Y%m%d_%H%M%S"),
                  ".txt", SaveText());
  engine::Application::OpenPath(path);
}

void DebugAgreementPanel::OnGUI() {
  using gui::Gui;
  using gui::Layout;
  gui::Skin& skin = Gui::skin();

  Layout::BeginRow();
  if (Layout::Button("Clear", {Layout::Height(30), Layout::Width(200)})) Clear();
  if (Layout::Button("Save", {Layout::Height(30), Layout::Width(200)})) Save();
  Layout::BeginRow(skin.box, {Layout::Width(300)});
  selectId = Layout::Grid(selectId, MsgName, 2, skin.toggle, {Layout::Width(300)});
  Layout::EndRow();
  isStartLog = Layout::Toggle(isStartLog, "是否打印日志", skin.toggle);
  if (isStartLog != isLastStartLog) isLastStartLog = isStartLog;
  Layout::EndRow();

  m_LogScrollPosition = Layout::BeginScroll(m_LogScrollPosition);
  Layout::BeginColumn(skin.box);
  const NodeList& list = selectId == 0 ? m_NodesNormal : m_NodesFrequently;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& node = list[i];
    const bool selected = node == m_SelectNode;
    if (selected) {
      Gui::SetBackgroundTint({0.5f, 0.5f, 0.5f, 1.0f});
      skin.label.normal.background = gfx::Texture2D::whiteTexture();
    }
    const gui::Rect rect = gui::Layout::ReserveRect(node->message, skin.label);
    const bool clicked = Gui::Button(rect, node->message, &skin.label);
    if (clicked) m_SelectNode = node;
    if (clicked || selected) {
      Gui::SetBackgroundTint({1, 1, 1, 1});
      skin.label.normal.background = nullptr;
    }
  }
  Layout::EndColumn();
  Layout::EndScroll();

  m_StackScrollPosition = Layout::BeginScroll(m_StackScrollPosition, {Layout::Height(200)});
  Layout::BeginColumn(skin.box);
  if (m_SelectNode) Layout::Label(m_SelectNode->content);
  Layout::EndColumn();
  Layout::EndScroll();
}

}  // namespace Message::Agreement
