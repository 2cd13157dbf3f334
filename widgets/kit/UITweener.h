#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/Delegate.h"

namespace widgets::kit {

// Base of the tweens: moves a value from `from` to `to` over `duration` seconds of scaled time
// (unscaled with ignoreTimeScale), starting `delay` seconds after it is enabled or reset. A
// tween that plays once disables itself at the end and then runs `onFinished`.
void ReadTweenValue(const nlohmann::json& fields, std::string_view key, float& out);
void ReadTweenValue(const nlohmann::json& fields, std::string_view key, glm::vec3& out);

class UITweener : public engine::Component {
 public:
  enum class Style { Once = 0, Loop = 1, PingPong = 2 };
  enum class Method { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3 };

  Style style = Style::Once;
  Method method = Method::Linear;
  float duration = 1.0f;
  float delay = 0.0f;
  bool ignoreTimeScale = false;
  Delegate<> onFinished;

  float tweenFactor() const { return factor_; }
  // Back to the start: factor 0 and the delay again. The value is not touched.
  void ResetToBeginning();
  // Enables the tween from where it stands.
  void PlayForward();
  // Sets the value for a factor (0 = from, 1 = to).
  void Sample(float factor);

  void OnEnable() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;

 protected:
  virtual void ApplyFactor(float eased) = 0;
  // Gets or adds T on `go` and resets it for `seconds`.
  template <class T>
  static T* Prepare(engine::SceneObject* go, float seconds) {
    T* t = go->GetComponent<T>();
    if (!t) t = go->AddComponent<T>();
    t->duration = seconds;
    t->ResetToBeginning();
    return t;
  }
  // Plays a prepared tween; one of no duration jumps to its end at once.
  static void Start(UITweener* t);

 private:
  float Ease(float f) const;
  float elapsed_ = 0.0f;
  float factor_ = 0.0f;
  bool pingBack_ = false;
};

// A tween between two values of T, serialized as "from" and "to".
template <class T>
class ValueTween : public UITweener {
 public:
  T from{}, to{};
  void ReadFields(const nlohmann::json& fields) override {
    UITweener::ReadFields(fields);
    ReadTweenValue(fields, "from", from);
    ReadTweenValue(fields, "to", to);
  }

 protected:
  // From the current value to `target` within `seconds`, on the tween of `go` (added if needed).
  template <class Tween>
  static Tween* BeginFromCurrent(engine::SceneObject* go, float seconds, const T& target) {
    auto* t = Prepare<Tween>(go, seconds);
    t->from = static_cast<ValueTween*>(t)->Current();
    t->to = target;
    Start(t);
    return t;
  }
  virtual T Current() const = 0;
};

// Tweens the object's local position.
class TweenPosition : public ValueTween<glm::vec3> {
 public:
  static TweenPosition* Begin(engine::SceneObject* go, float seconds, const glm::vec3& pos) {
    return BeginFromCurrent<TweenPosition>(go, seconds, pos);
  }

 protected:
  void ApplyFactor(float eased) override;
  glm::vec3 Current() const override;
};

// Tweens the object's local scale.
class TweenScale : public ValueTween<glm::vec3> {
 public:
  TweenScale() { from = to = glm::vec3(1.0f); }
  static TweenScale* Begin(engine::SceneObject* go, float seconds, const glm::vec3& scale) {
    return BeginFromCurrent<TweenScale>(go, seconds, scale);
  }

 protected:
  void ApplyFactor(float eased) override;
  glm::vec3 Current() const override;
};

// Tweens the alpha of the panel or widget on the object.
class TweenAlpha : public ValueTween<float> {
 public:
  TweenAlpha() { from = to = 1.0f; }
  static TweenAlpha* Begin(engine::SceneObject* go, float seconds, float alpha) {
    return BeginFromCurrent<TweenAlpha>(go, seconds, alpha);
  }

 protected:
  void ApplyFactor(float eased) override;
  float Current() const override;
};

}  // namespace widgets::kit
