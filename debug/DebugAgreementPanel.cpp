#include "debug/DebugAgreementPanel.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "debug/AgreementTools.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Texture.h"
#include "platform/gui/GUI.h"

namespace Message::Agreement {

namespace {

// LogMessage drops an entry before it adds one to a full list, so this one reservation is enough
// and the vector does not reallocate.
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
  // The handler captures this page, so it must be removed before the page is gone.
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
  // The text is made during the call, so the entry keeps no pointer to the message.
  std::string text = AgreementTools::Print(type, message);
  NodeList& list = FrequencyMSG.contains(id) ? m_NodesFrequently : m_NodesNormal;
  // The oldest entry is at the front: when message 101 arrives, entry 1 goes and 2 to 101 remain.
  if (list.size() >= static_cast<std::size_t>(MAX_AGREEMENT_COUNT)) list.erase(list.begin());
  const std::string name = message ? message->GetDescriptor()->name() : "null";
  auto node = std::make_shared<const Node>(type, id, name, std::move(text));
  // The caption is read here because the next line moves the node away.
  if (isStartLog) engine::EngineLog::Info(node->message);
  list.push_back(std::move(node));
}

void DebugAgreementPanel::Clear() {
  stringBuilder.clear();
  m_NodesNormal.clear();
  m_NodesFrequently.clear();
}

// Writes the printed contents only, without the captions, normal list first and each list oldest
// first.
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
  const std::string path = debugDir() + "Message_" +
                           AgreementTools::LocalTime(AgreementTools::Now(), "%Y%m%d_%H%M%S") +
                           ".txt";
  const std::string text = SaveText();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write the message log to " + path);
  engine::Application::OpenURL(path);
}

void DebugAgreementPanel::OnGUI() {
  using gui::GUI;
  using gui::GUILayout;
  gui::GUISkin& skin = GUI::skin();

  GUILayout::BeginHorizontal();
  if (GUILayout::Button("Clear", {GUILayout::Height(30), GUILayout::Width(200)})) Clear();
  if (GUILayout::Button("Save", {GUILayout::Height(30), GUILayout::Width(200)})) Save();
  GUILayout::BeginHorizontal(skin.box, {GUILayout::Width(300)});
  selectId = GUILayout::SelectionGrid(selectId, MsgName, 2, skin.toggle, {GUILayout::Width(300)});
  GUILayout::EndHorizontal();
  isStartLog = GUILayout::Toggle(isStartLog, "是否打印日志", skin.toggle);
  if (isStartLog != isLastStartLog) isLastStartLog = isStartLog;
  GUILayout::EndHorizontal();

  m_LogScrollPosition = GUILayout::BeginScrollView(m_LogScrollPosition);
  GUILayout::BeginVertical(skin.box);
  const NodeList& list = selectId == 0 ? m_NodesNormal : m_NodesFrequently;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& node = list[i];
    const bool selected = node == m_SelectNode;
    if (selected) {
      GUI::SetBackgroundColor({0.5f, 0.5f, 0.5f, 1.0f});
      skin.label.normal.background = gfx::Texture2D::whiteTexture();
    }
    const gui::Rect rect = gui::GUILayoutUtility::GetRect(node->message, skin.label);
    const bool clicked = GUI::Button(rect, node->message, &skin.label);
    if (clicked) m_SelectNode = node;
    if (clicked || selected) {
      GUI::SetBackgroundColor({1, 1, 1, 1});
      skin.label.normal.background = nullptr;
    }
  }
  GUILayout::EndVertical();
  GUILayout::EndScrollView();

  m_StackScrollPosition =
      GUILayout::BeginScrollView(m_StackScrollPosition, {GUILayout::Height(200)});
  GUILayout::BeginVertical(skin.box);
  if (m_SelectNode) GUILayout::Label(m_SelectNode->content);
  GUILayout::EndVertical();
  GUILayout::EndScrollView();
}

}  // namespace Message::Agreement
