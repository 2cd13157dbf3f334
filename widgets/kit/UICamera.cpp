/*
 * Sends the pointer's press, select, drag, drop and click events to the EventReceiver components
 * of the object under it. Enabled cameras register in one shared list; the first handles the
 * pointer each update, while rays are tried through the listed cameras, highest depth first, until
 * one hits. Gesture state is shared by all cameras, so it outlasts a change of the handling
 * camera. Delivery goes through Notify, which passes over inactive and dying objects.
 */
#include "widgets/kit/UICamera.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Camera.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UIWidget.h"

namespace widgets::kit {
namespace {
// Pointer state carried between frames. pressPos measures the drag threshold while lastPos gives
// each frame's delta, and dragStarted decides whether a release is a drop or a click.
struct PointerState {
  engine::ObjectRef<engine::SceneObject> pressed;
  engine::ObjectRef<engine::SceneObject> selected;
  engine::ObjectRef<engine::SceneObject> dragOver;
  engine::ObjectRef<engine::SceneObject> lastClicked;
  float lastClickTime = -1e9f;
  bool dragStarted = false;
  glm::vec2 pressPos{0.0f};
  glm::vec2 lastPos{0.0f};
  glm::vec2 current{0.0f};
};
PointerState& pointer() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static auto* p = new PointerState();
  return *p;
}
std::vector<UICamera*>& cameras() {
  static auto* v = new std::vector<UICamera*>();
  return *v;
}

// What decides which of several hits is on top: the widget on the object, else the topmost
// widget below it.
int DepthOf(engine::SceneObject* o) {
  // A widget on the object itself decides alone, even when a child's is higher. With no widget at
  // all the result is INT_MIN, below any other depth.
  if (auto* w = o->GetComponent<widgets::kit::UIWidget>()) return w->raycastDepth();
  int best = INT_MIN;
  for (auto* w : o->GetComponentsInChildren<widgets::kit::UIWidget>())
    best = std::max(best, w->raycastDepth());
  return best;
}

void Click(engine::SceneObject* go) {
  PointerState& p = pointer();
  float now = engine::Time::unscaledTime();
  float interval = UICamera::current() ? UICamera::current()->doubleClickInterval : 0.25f;
  // With an interval of 0.25, clicks at 1.0 and 1.2 make a double click. The stored time is then
  // reset, so a third at 1.3 counts as a first click again. State is saved before notifying,
  // because a handler may itself call ClickObject.
  bool dbl = p.lastClicked.get() == go && now - p.lastClickTime < interval;
  p.lastClicked = go;
  p.lastClickTime = dbl ? -1e9f : now;
  UICamera::Notify(go, [](EventReceiver& r) { r.OnClick(); });
  if (dbl) UICamera::Notify(go, [](EventReceiver& r) { r.OnDoubleClick(); });
}

// The old object is told first, while selectedObject() still returns it; the new one is told after
// the change. A null `go` just clears the selection.
void Select(engine::SceneObject* go) {
  PointerState& p = pointer();
  if (p.selected.get() == go) return;
  if (auto* old = p.selected.get())
    UICamera::Notify(old, [](EventReceiver& r) { r.OnSelect(false); });
  p.selected = go;
  if (go) UICamera::Notify(go, [](EventReceiver& r) { r.OnSelect(true); });
}
}  // namespace

WRENHOLD_COMPONENT(UICamera);

gfx::Camera* UICamera::camera() const {
  return sceneObject()->GetComponent<gfx::Camera>();
}

std::optional<UICamera::Hit> UICamera::Raycast(glm::vec2 screen) const {
  gfx::Camera* cam = camera();
  if (!cam || !cam->isActiveAndEnabled()) return std::nullopt;
  // -1 means the camera's own culling mask. Layers are bit numbers: layer 5 tests bit value 32.
  int mask = eventReceiverMask == -1 ? cam->cullingMask() : eventReceiverMask;
  glm::vec3 origin, dir;
  cam->ScreenPointToRay(screen, &origin, &dir);
  std::optional<Hit> best;
  for (BoxCollider* box : BoxCollider::active()) {
    engine::SceneObject* o = box->sceneObject();
    if (!box->isActiveAndEnabled() || !(mask & (1 << o->layer()))) continue;
    auto dist = box->Raycast(origin, dir);
    if (!dist) continue;
    int depth = DepthOf(o);
    // Higher depth wins, then the nearer hit; on a full tie the first one found stays.
    if (best && (depth < best->depth || (depth == best->depth && *dist >= best->distance)))
      continue;
    best = Hit{o, box, origin + dir * *dist, *dist, depth};
  }
  return best;
}

std::optional<UICamera::Hit> UICamera::RaycastAll(glm::vec2 screen) {
  // A copy is sorted, since current() relies on the registration order of the shared list.
  std::vector<UICamera*> list = cameras();
  std::sort(list.begin(), list.end(), [](UICamera* a, UICamera* b) {
    float da = a->camera() ? a->camera()->depth() : 0, db = b->camera() ? b->camera()->depth() : 0;
    return da > db;
  });
  // Camera order outranks widget depth: a hit through an earlier camera hides every hit through
  // later ones.
  for (UICamera* c : list)
    if (auto hit = c->Raycast(screen)) return hit;
  return std::nullopt;
}

void UICamera::Notify(engine::SceneObject* go, const std::function<void(EventReceiver&)>& fn) {
  if (!go || go->IsDestroying() || !go->activeInHierarchy()) return;
  // A handler may add or remove components: walk a snapshot.
  std::vector<engine::ObjectRef<engine::Component>> receivers;
  // EventReceiver is not a Component, so a dynamic_cast across the two bases finds the components
  // that implement it.
  for (const auto& c : go->components())
    if (dynamic_cast<EventReceiver*>(c.get())) receivers.emplace_back(c.get());
  for (auto& ref : receivers) {
    engine::Component* c = ref.get();
    // Checked again just before each call, as an earlier handler may have removed or disabled this
    // component.
    if (c && c->isActiveAndEnabled()) fn(*dynamic_cast<EventReceiver*>(c));
  }
}

// Plays a whole click without a raycast, so an object covered by another still gets it. Unlike in
// a real release, pressedObject() still returns the object during OnPress(false).
void UICamera::ClickObject(engine::SceneObject* go) {
  if (!go) return;
  PointerState& p = pointer();
  p.pressed = go;
  Notify(go, [](EventReceiver& r) { r.OnPress(true); });
  Select(go);
  Notify(go, [](EventReceiver& r) { r.OnPress(false); });
  p.pressed = nullptr;
  Click(go);
}

bool UICamera::ClickObject(std::string_view path) {
  engine::SceneObject* go = engine::SceneObject::Find(path);
  if (!go) return false;
  ClickObject(go);
  return true;
}

glm::vec2 UICamera::currentTouchPosition() {
  return pointer().current;
}
engine::SceneObject* UICamera::pressedObject() {
  return pointer().pressed.get();
}
engine::SceneObject* UICamera::selectedObject() {
  return pointer().selected.get();
}
UICamera* UICamera::current() {
  // The camera enabled earliest stays current until it is disabled; then the next in the list
  // takes over.
  return cameras().empty() ? nullptr : cameras().front();
}
void UICamera::ResetInput() {
  // The selection is dropped too, without an OnSelect(false).
  pointer() = PointerState();
}

void UICamera::OnEnable() {
  cameras().push_back(this);
}

void UICamera::OnDisable() {
  auto& v = cameras();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void UICamera::OnUpdate() {
  // One event camera handles the pointer each frame; the rays go through all of them.
  if (current() == this) ProcessPointer();
}

void UICamera::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "dragThreshold", dragThreshold);
  ReadField(fields, "doubleClickInterval", doubleClickInterval);
  ReadField(fields, "eventReceiverMask", eventReceiverMask);
}

void UICamera::ProcessPointer() {
  PointerState& p = pointer();
  glm::vec2 pos = engine::Input::pointerPosition();
  p.current = pos;
  // Casts afresh on each call, because handlers run in between may have moved or hidden objects.
  auto hitObject = [&]() -> engine::SceneObject* {
    auto hit = RaycastAll(pos);
    return hit ? hit->object : nullptr;
  };
  if (engine::Input::GetPointerDown()) {
    engine::SceneObject* hit = hitObject();
    p.pressed = hit;
    p.pressPos = p.lastPos = pos;
    p.dragStarted = false;
    // The drag starts out over the pressed object, so that object gets OnDragOver only after the
    // pointer has left it and come back.
    p.dragOver = hit;
    if (hit) Notify(hit, [](EventReceiver& r) { r.OnPress(true); });
    // Also called when nothing was hit, so a press on empty space deselects.
    Select(hit);
  } else if (engine::Input::GetPointer() && p.pressed) {
    glm::vec2 delta = pos - p.lastPos;
    p.lastPos = pos;
    engine::SceneObject* pressed = p.pressed.get();
    // With a threshold of 10 and a press at x 100, moving to 108 sends nothing; at 112 OnDragStart
    // comes first, then OnDrag with 12 rather than 4.
    if (!p.dragStarted && glm::length(pos - p.pressPos) > dragThreshold) {
      p.dragStarted = true;
      Notify(pressed, [](EventReceiver& r) { r.OnDragStart(); });
      delta = pos - p.pressPos;  // the first drag carries the whole way from the press
    }
    if (p.dragStarted && delta != glm::vec2(0.0f)) {
      Notify(pressed, [delta](EventReceiver& r) { r.OnDrag(delta); });
      engine::SceneObject* over = hitObject();
      // Compared only on frames that moved; the object left hears OnDragOut before the new one
      // hears OnDragOver, and either may be null.
      if (over != p.dragOver.get()) {
        if (auto* old = p.dragOver.get())
          Notify(old, [pressed](EventReceiver& r) { r.OnDragOut(pressed); });
        if (over) Notify(over, [pressed](EventReceiver& r) { r.OnDragOver(pressed); });
        p.dragOver = over;
      }
    }
  }
  // Not an else branch, so a press and release reported in the same update are both handled.
  if (engine::Input::GetPointerUp()) {
    engine::SceneObject* pressed = p.pressed.get();
    // Cleared before any handler runs, so pressedObject() is already null during OnPress(false),
    // OnDragEnd, OnDrop and OnClick.
    p.pressed = nullptr;
    if (!pressed) return;
    Notify(pressed, [](EventReceiver& r) { r.OnPress(false); });
    engine::SceneObject* hit = hitObject();
    if (p.dragStarted) {
      Notify(pressed, [](EventReceiver& r) { r.OnDragEnd(); });
      // The drop goes to whatever is topmost under the pointer, which can be the dragged object
      // itself if its own collider is there.
      if (hit) Notify(hit, [pressed](EventReceiver& r) { r.OnDrop(pressed); });
    } else if (hit == pressed) {
      Click(pressed);
    }
    p.dragStarted = false;
  }
}

}  // namespace widgets::kit
