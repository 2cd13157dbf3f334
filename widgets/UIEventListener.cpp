/*
 * Forwards input events on a scene object to callbacks that receive that object first. Get finds
 * or adds the listener, and callers then set the delegates they need. Most events pass only while
 * the object's box collider is enabled, and clicks are also limited in rate.
 */
#include "widgets/UIEventListener.h"

#include <stdexcept>

#include "platform/engine/Time.h"
#include "widgets/kit/BoxCollider.h"

namespace widgets {

WRENHOLD_COMPONENT(UIEventListener);

UIEventListener* UIEventListener::Get(engine::SceneObject* go) {
  if (!go || go->IsDestroying())
    throw std::invalid_argument("UIEventListener::Get: the object is missing");
  auto* listener = go->GetComponent<UIEventListener>();
  return listener ? listener : go->AddComponent<UIEventListener>();
}

// One listener serves the whole object, so a new value replaces the one an earlier caller stored.
UIEventListener* UIEventListener::Get(engine::SceneObject* go, std::any obj) {
  UIEventListener* listener = Get(go);
  listener->parameter = std::move(obj);
  return listener;
}

bool UIEventListener::ColliderEnabled() const {
  // Looked up on every event, so a collider added, removed or switched later counts at once.
  // Having none blocks like a disabled one.
  auto* box = sceneObject()->GetComponent<widgets::kit::BoxCollider>();
  return box && box->enabled();
}

void UIEventListener::OnClick() {
  if (!ColliderEnabled() || !onClick) return;
  float now = engine::Time::time();
  // With 0.3 and a click delivered at 10.0, one at 10.2 is dropped and one at 10.4 passes: dropped
  // clicks do not extend the wait.
  if (now - mLastClickTime <= ClickIntervalTime) return;  // too soon after the last one
  mLastClickTime = now;
  onClick(sceneObject());
}

void UIEventListener::OnSubmit() {
  if (ColliderEnabled()) onSubmit(sceneObject());
}
void UIEventListener::OnDoubleClick() {
  if (ColliderEnabled()) onDoubleClick(sceneObject());
}
void UIEventListener::OnHover(bool over) {
  if (ColliderEnabled()) onHover(sceneObject(), over);
}
void UIEventListener::OnPress(bool pressed) {
  if (ColliderEnabled()) onPress(sceneObject(), pressed);
}
void UIEventListener::OnSelect(bool selected) {
  if (ColliderEnabled()) onSelect(sceneObject(), selected);
}
void UIEventListener::OnScroll(float delta) {
  if (ColliderEnabled()) onScroll(sceneObject(), delta);
}
// Start, move and end of a drag skip the collider test, so a collider disabled midway does not cut
// off the end.
void UIEventListener::OnDragStart() {
  onDragStart(sceneObject());
}
void UIEventListener::OnDrag(glm::vec2 delta) {
  onDrag(sceneObject(), delta);
}
void UIEventListener::OnDragOver(engine::SceneObject*) {
  if (ColliderEnabled()) onDragOver(sceneObject());
}
void UIEventListener::OnDragOut(engine::SceneObject*) {
  if (ColliderEnabled()) onDragOut(sceneObject());
}
void UIEventListener::OnDragEnd() {
  onDragEnd(sceneObject());
}
void UIEventListener::OnDrop(engine::SceneObject* dropped) {
  if (ColliderEnabled()) onDrop(sceneObject(), dropped);
}
void UIEventListener::OnKey(int key) {
  if (ColliderEnabled()) onKey(sceneObject(), key);
}
void UIEventListener::OnTooltip(bool show) {
  if (ColliderEnabled()) onTooltip(sceneObject(), show);
}

}  // namespace widgets
