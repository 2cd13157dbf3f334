#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace widgets {
class UILabel;
}

namespace startup {

// The update-size dialog: shows the text it is given and reports the player's answer (0 from
// the right button, 1 from the left and the close button), then hides itself.
class UIUpdateTips : public std::enable_shared_from_this<UIUpdateTips> {
 public:
  using CallBack = std::function<void(std::int32_t)>;

  static constexpr std::int32_t kAccept = 0;
  static constexpr std::int32_t kDecline = 1;
  static constexpr const char* kContentPath = "view/lb_content";
  static constexpr const char* kRightPath = "events/btn_right";
  static constexpr const char* kLeftPath = "events/btn_left";
  static constexpr const char* kClosePath = "events/btn_close";

  // The dialog created last; set by Create, cleared by Destroy.
  static std::shared_ptr<UIUpdateTips> instance;

  engine::SceneObject* panelObject() const { return panelObject_.get(); }

  void Create(engine::SceneObject* go);
  // Sets the text and the answer callback; the visibility stays as it is.
  void Show(const std::string& content, CallBack callBack);
  void OnBtnRight(engine::SceneObject* go);
  void OnBtnLeft(engine::SceneObject* go);
  void OnBtnClose(engine::SceneObject* go);
  void Destroy();

 private:
  void Init();
  void ClosePanel();
  // The answer goes out before the dialog hides; without a callback the dialog stays up.
  void Answer(std::int32_t answer);
  widgets::UILabel* lbContent();
  engine::SceneObject* btnRight();
  engine::SceneObject* btnLeft();
  engine::SceneObject* btnClose();

  engine::ObjectRef<engine::SceneObject> panelObject_;
  engine::ObjectRef<widgets::UILabel> m_LbContent;
  engine::ObjectRef<engine::SceneObject> m_BtnRight;
  engine::ObjectRef<engine::SceneObject> m_BtnLeft;
  engine::ObjectRef<engine::SceneObject> m_BtnClose;
  CallBack m_CallBack;
};

}  // namespace startup
