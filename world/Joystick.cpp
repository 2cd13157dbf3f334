/*
 * Turns pointer events into an on-screen stick. A press puts base and finger under the pointer,
 * dragging moves the finger within kRadius of the base, and release sends both back to their local
 * origin. OnStart resolves the references and registers the three handlers, which all go through
 * Accepts, so one pointer holds the stick until it is released. The finger's offset from the base,
 * offPosition, is what direction and magnitude are computed from.
 */
#include "world/Joystick.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "widgets/kit/Fields.h"
#include "widgets/kit/ObjectPath.h"

namespace world {
namespace {
using widgets::kit::EventTriggerType;
using widgets::kit::PointerEventData;
using widgets::kit::RectTransform;

void ResolveRect(engine::SceneObject* from, engine::ObjectRef<RectTransform>& ref,
                 std::string& path) {
  // A reference that is already set wins. The path is tried once: it is cleared even when nothing
  // is found.
  if (ref || path.empty()) return;
  engine::SceneObject* o = widgets::kit::FindByRelativePath(from, path);
  ref = o ? o->GetComponent<RectTransform>() : nullptr;
  path.clear();
}
}  // namespace

WRENHOLD_COMPONENT(Joystick);

widgets::kit::EventTrigger* Joystick::SetTriggerEvent(
    engine::SceneObject* go, EventTriggerType eventTriggerType,
    std::function<void(PointerEventData*)> action) {
  if (!go || go->IsDestroying()) return nullptr;
  auto* trigger = go->GetComponent<widgets::kit::EventTrigger>();
  if (!trigger) trigger = go->AddComponent<widgets::kit::EventTrigger>();
  if (!trigger->triggers) trigger->triggers.emplace();
  auto& list = *trigger->triggers;
  // Removes earlier entries of this type, so a repeated call replaces the handler instead of
  // adding a second. Going from the end keeps the indices still to be visited valid after an
  // erase.
  for (std::size_t i = list.size(); i-- > 0;)
    if (list[i].eventID == eventTriggerType) list.erase(list.begin() + static_cast<long>(i));
  widgets::kit::EventTrigger::Entry entry;
  entry.eventID = eventTriggerType;
  entry.callback = [action = std::move(action)](widgets::kit::BaseEventData* data) {
    // The cast gives null for event data of another kind, which Accepts then rejects.
    if (action) action(dynamic_cast<PointerEventData*>(data));
  };
  list.push_back(std::move(entry));
  return trigger;
}

bool Joystick::Accepts(const PointerEventData* data) const {
  // While pointer 0 drags, events of pointer 1 are ignored; with no drag under way, any pointer is
  // accepted.
  return data && (!isDrag || data->pointerId == dragPointer);
}

void Joystick::OnBeginDrag(PointerEventData* data) {
  if (!Accepts(data)) return;
  isDrag = true;
  dragPointer = data->pointerId;
  inputPos = data->position;
  widgets::kit::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      trans_content.get(), inputPos, uiCamera.get(), &tempv2);
  // Both get the same point, so the finger starts at the centre of the base.
  if (auto* f = trans_finger.get()) f->SetAnchoredPosition(tempv2);
  if (auto* b = trans_bg.get()) b->SetAnchoredPosition(tempv2);
}

void Joystick::OnDrag(PointerEventData* data) {
  if (!Accepts(data)) return;
  inputPos = data->position;
  CorrectInputPos(inputPos);
  RectTransform* f = trans_finger.get();
  RectTransform* b = trans_bg.get();
  if (!f || !b) return;
  // tempv2 is relative to the base, while anchored positions are not, so the base's position is
  // added; the subtraction below then leaves the limited offset.
  f->SetAnchoredPosition(tempv2 + b->anchoredPosition());
  offPosition = f->anchoredPosition() - b->anchoredPosition();
}

void Joystick::OnEndDrag(PointerEventData* data) {
  if (!Accepts(data)) return;
  isDrag = false;
  // Clearing the offset makes direction and magnitude return zero as soon as the stick is
  // released.
  offPosition = glm::vec2(0.0f);
  if (auto* b = trans_bg.get()) b->transform().SetLocalPosition(glm::vec3(0.0f));
  if (auto* f = trans_finger.get()) f->transform().SetLocalPosition(glm::vec3(0.0f));
}

void Joystick::CorrectInputPos(glm::vec2 pos) {
  widgets::kit::RectTransformUtility::ScreenPointToLocalPointInRectangle(trans_bg.get(), pos,
                                                                         uiCamera.get(), &tempv2);
  float len = glm::length(tempv2);
  // Beyond the radius the direction is kept and the length cut: a point at twice kRadius lands on
  // the rim.
  if (len > kRadius) tempv2 = len <= 0.00001f ? glm::vec2(0.0f) : tempv2 / len * kRadius;
}

glm::vec2 Joystick::direction() const {
  float len = glm::length(offPosition);
  // A centred stick has no direction, and dividing by its length would give NaN.
  return len > 0.00001f ? offPosition / len : glm::vec2(0.0f);
}

float Joystick::magnitude() const {
  // Half of kRadius gives 0.5, and the rim gives 1.
  return std::fmin(glm::length(offPosition) / kRadius, 1.0f);
}

void Joystick::OnStart() {
  widgets::kit::ResolveOnce(sceneObject(), joystick, joystickPath);
  ResolveRect(sceneObject(), trans_content, contentPath);
  ResolveRect(sceneObject(), trans_finger, fingerPath);
  ResolveRect(sceneObject(), trans_bg, bgPath);
  if (joystick) {
    SetTriggerEvent(sceneObject(), EventTriggerType::PointerDown,
                    [this](PointerEventData* d) { OnBeginDrag(d); });
    SetTriggerEvent(sceneObject(), EventTriggerType::Drag,
                    [this](PointerEventData* d) { OnDrag(d); });
    SetTriggerEvent(sceneObject(), EventTriggerType::PointerUp,
                    [this](PointerEventData* d) { OnEndDrag(d); });
  }
  if (!uiCamera && !cameraPath.empty()) {
    engine::SceneObject* o = widgets::kit::FindByRelativePath(sceneObject(), cameraPath);
    uiCamera = o ? o->GetComponent<gfx::Camera>() : nullptr;
  }
  // The last resort after a camera already set and one found by path; a path that leads nowhere
  // also ends up here.
  if (!uiCamera) {
    engine::SceneObject* cam = engine::SceneObject::Find("UICamera");
    if (!cam) throw std::runtime_error("Joystick: no camera set and no object named \"UICamera\"");
    uiCamera = cam->GetComponent<gfx::Camera>();
  }
}

void Joystick::ReadFields(const nlohmann::json& fields) {
  // Only paths are read here; OnStart looks up the objects, so the references stay unset until
  // then unless assigned in code.
  widgets::kit::ReadField(fields, "joystick", joystickPath);
  widgets::kit::ReadField(fields, "trans_content", contentPath);
  widgets::kit::ReadField(fields, "trans_finger", fingerPath);
  widgets::kit::ReadField(fields, "trans_bg", bgPath);
  widgets::kit::ReadField(fields, "uiCamera", cameraPath);
}

void Joystick::RemapReferences(const engine::CloneMap& map) {
  map.Remap(joystick);
  map.Remap(trans_content);
  map.Remap(trans_finger);
  map.Remap(trans_bg);
  map.Remap(uiCamera);
}

}  // namespace world
