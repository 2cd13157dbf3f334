#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/Delegate.h"
#include "widgets/kit/EventReceiver.h"

namespace widgets {

// A value from 0 to 1 shown by a foreground widget over a background: a filled sprite fills
// to the value, any other widget is drawn up to it. Pressing or dragging on the slider's
// collider sets the value from the pointer.
class UISlider : public engine::Component, public kit::EventReceiver {
 public:
  enum class FillDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  engine::ObjectRef<engine::SceneObject> foregroundWidget;
  engine::ObjectRef<engine::SceneObject> backgroundWidget;
  engine::ObjectRef<engine::SceneObject> thumb;
  FillDirection fillDirection = FillDirection::LeftToRight;
  int numberOfSteps = 0;  // 0 or 1: continuous
  kit::Delegate<> onChange;

  float value() const { return mValue; }
  void SetValue(float v);
  // Shows the current value on the foreground and the thumb.
  void ForceUpdate();

  void OnStart() override;
  void ReadFields(const nlohmann::json& fields) override;
  void RemapReferences(const engine::CloneMap& map) override;
  void OnPress(bool pressed) override;
  void OnDrag(glm::vec2 delta) override;

 private:
  void ResolvePaths();
  void SetValueFromScreen(glm::vec2 screen);
  float mValue = 1.0f;
  std::string foregroundPath, backgroundPath, thumbPath;
};

}  // namespace widgets
