/*
 * Drives a value between two ends as time passes. Each update adds the frame's time to elapsed_,
 * turns it into a factor once the delay is over, and passes it through Sample and Ease to the
 * subclass's ApplyFactor, which writes the position, scale or alpha. A one-shot tween ends itself,
 * while the repeating styles run until something disables them.
 */
#include "widgets/kit/UITweener.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Time.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UIRect.h"

namespace widgets::kit {

WRENHOLD_COMPONENT(TweenPosition);
WRENHOLD_COMPONENT(TweenScale);
WRENHOLD_COMPONENT(TweenAlpha);

void UITweener::ResetToBeginning() {
  elapsed_ = 0.0f;
  factor_ = 0.0f;
  pingBack_ = false;
}

void UITweener::PlayForward() {
  SetEnabled(true);
}

void UITweener::Sample(float factor) {
  factor_ = std::clamp(factor, 0.0f, 1.0f);
  ApplyFactor(Ease(factor_));
}

void UITweener::Start(UITweener* t) {
  // The delay is skipped too. The end value is in place and the tween disabled before the callback
  // runs, as at the end of a timed run.
  if (t->duration <= 0.0f) {
    t->Sample(1.0f);
    t->SetEnabled(false);
    t->onFinished();
    return;
  }
  t->SetEnabled(true);
}

void UITweener::OnEnable() {}

void UITweener::OnUpdate() {
  float dt = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  elapsed_ += dt;
  if (elapsed_ < delay) return;
  float t = duration > 0.0f ? (elapsed_ - delay) / duration : 1.0f;
  if (style == Style::Once) {
    Sample(t);
    if (t >= 1.0f) {
      SetEnabled(false);
      onFinished();  // may reset, re-use or destroy this tween: nothing after it
    }
    return;
  }
  // Keeps the fraction of the current run: at t = 1.25 a loop shows 0.25, while a ping-pong shows
  // 0.75 because odd runs go backwards.
  float cycle = t - std::floor(t);
  if (style == Style::PingPong && static_cast<long>(std::floor(t)) % 2 == 1) cycle = 1.0f - cycle;
  Sample(cycle);
}

void UITweener::ReadFields(const nlohmann::json& fields) {
  ReadEnum(fields, "style", style);
  ReadEnum(fields, "method", method);
  ReadField(fields, "duration", duration);
  ReadField(fields, "delay", delay);
  ReadField(fields, "ignoreTimeScale", ignoreTimeScale);
}

float UITweener::Ease(float f) const {
  // At f = 0.5 EaseIn gives about 0.29 and EaseOut about 0.71; EaseInOut is slow at both ends,
  // giving about 0.09 at f = 0.25.
  switch (method) {
    case Method::EaseIn:
      return 1.0f - std::sin(0.5f * 3.14159265f * (1.0f - f));
    case Method::EaseOut:
      return std::sin(0.5f * 3.14159265f * f);
    case Method::EaseInOut:
      return f - std::sin(2.0f * 3.14159265f * f) / (2.0f * 3.14159265f);
    case Method::Linear:
      break;
  }
  return f;
}

// The overloads let ValueTween read its ends without knowing T; a new value type needs one as
// well.
void ReadTweenValue(const nlohmann::json& fields, std::string_view key, float& out) {
  ReadField(fields, key, out);
}
void ReadTweenValue(const nlohmann::json& fields, std::string_view key, glm::vec3& out) {
  ReadField(fields, key, out);
}

void TweenPosition::ApplyFactor(float f) {
  transform().SetLocalPosition(glm::mix(from, to, f));
}
glm::vec3 TweenPosition::Current() const {
  return transform().localPosition();
}

void TweenScale::ApplyFactor(float f) {
  transform().SetLocalScale(glm::mix(from, to, f));
}
glm::vec3 TweenScale::Current() const {
  return transform().localScale();
}

void TweenAlpha::ApplyFactor(float f) {
  if (auto* rect = sceneObject()->GetComponent<UIRect>()) rect->SetAlpha(from + (to - from) * f);
}
float TweenAlpha::Current() const {
  auto* rect = sceneObject()->GetComponent<UIRect>();
  return rect ? rect->alpha() : 1.0f;
}

}  // namespace widgets::kit
