/*
 * Connects the buttons of a dialog panel to one answer path. Create stores the panel object and
 * binds the three clicks, Show then hands over the text and the callback, and a click passes
 * through Answer, which runs the callback before the panel is hidden. Create comes first, because
 * the widgets are looked up through the stored panel object.
 */
#include "startup/UIUpdateTips.h"

#include "platform/engine/EngineLog.h"
#include "startup/StartupHelpers.h"
#include "widgets/UIEventListener.h"
#include "widgets/UILabel.h"

namespace startup {

std::shared_ptr<UIUpdateTips> UIUpdateTips::instance;

widgets::UILabel* UIUpdateTips::lbContent() {
  return PanelWidget(m_LbContent, panelObject_, kContentPath);
}
engine::SceneObject* UIUpdateTips::btnRight() {
  return PanelWidget(m_BtnRight, panelObject_, kRightPath);
}
engine::SceneObject* UIUpdateTips::btnLeft() {
  return PanelWidget(m_BtnLeft, panelObject_, kLeftPath);
}
engine::SceneObject* UIUpdateTips::btnClose() {
  return PanelWidget(m_BtnClose, panelObject_, kClosePath);
}

void UIUpdateTips::Create(engine::SceneObject* go) {
  // The object must already be owned by a shared_ptr, as with make_shared in UpdateLogic;
  // otherwise shared_from_this throws.
  instance = shared_from_this();
  panelObject_ = go;
  Init();
}

void UIUpdateTips::Init() {
  // Each click handler holds this reference, so the dialog object lives at least as long as the
  // listeners keep their handlers.
  auto self = shared_from_this();
  using Handler = std::function<void(engine::SceneObject*)>;
  auto bind = [](engine::SceneObject* button, Handler handler) {
    if (button) widgets::UIEventListener::Get(button)->onClick = std::move(handler);
  };
  bind(btnRight(), [self](engine::SceneObject* go) { self->OnBtnRight(go); });
  bind(btnLeft(), [self](engine::SceneObject* go) { self->OnBtnLeft(go); });
  bind(btnClose(), [self](engine::SceneObject* go) { self->OnBtnClose(go); });
}

void UIUpdateTips::Show(const std::string& content, CallBack callBack) {
  // Without a label the text is dropped, but the callback below is still stored and the buttons
  // can answer.
  if (widgets::UILabel* label = lbContent()) label->SetText(content);
  m_CallBack = std::move(callBack);
}

void UIUpdateTips::Answer(std::int32_t answer) {
  if (!m_CallBack) {
    engine::EngineLog::Error("UIUpdateTips: answered before Show set a callback");
    return;
  }
  CallBack callBack = m_CallBack;  // the answer may show the dialog again with a new one
  callBack(answer);
  ClosePanel();
}

void UIUpdateTips::OnBtnRight(engine::SceneObject* /*go*/) {
  Answer(kAccept);
}
void UIUpdateTips::OnBtnLeft(engine::SceneObject* /*go*/) {
  Answer(kDecline);
}
void UIUpdateTips::OnBtnClose(engine::SceneObject* /*go*/) {
  Answer(kDecline);
}

void UIUpdateTips::ClosePanel() {
  // Only hides: `instance` and the button bindings stay until Destroy.
  if (engine::SceneObject* go = panelObject()) go->SetActive(false);
}

void UIUpdateTips::Destroy() {
  auto keep = shared_from_this();  // `instance` may hold the last reference
  engine::Object::Destroy(panelObject());
  panelObject_.reset();
  instance.reset();
}

}  // namespace startup
