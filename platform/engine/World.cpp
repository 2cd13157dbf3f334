/*
 * Owns the scene objects and drives their components: lifecycle callbacks, routines, delayed
 * messages and deferred destruction. Callbacks may attach, stop, cancel or destroy while a list is
 * being walked, so those loops go by index, and entries are marked dead by a null or a killed flag
 * and erased later. A component gets OnCreate and OnEnable once its object is active, OnStart from
 * RunStarts, and is freed when ProcessDestroys drains the queue. Flags on Component keep OnCreate
 * and OnStart to one run and make OnEnable and OnDisable alternate.
 */
#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  // An exception ends only this callback; the loop that made the call goes on with the next
  // component.
  try {
    f();
  } catch (const std::exception& e) {
    EngineLog::Exception(std::string(what) + " of " + std::string(c->TypeName()) + " on '" +
                         (c->sceneObject() ? c->sceneObject()->name() : std::string("?")) +
                         "': " + e.what());
  } catch (...) {
    EngineLog::Exception(std::string(what) + " of " + std::string(c->TypeName()) +
                         ": unknown exception");
  }
}
}  // namespace

World& World::Get() {
  static World* w = new World();
  return *w;
}

void World::AddObject(std::unique_ptr<SceneObject> object) {
  SceneObject* raw = object.get();
  owned_.emplace(raw, std::move(object));
}

void World::AddRoot(SceneObject* o) {
  roots_.push_back(o);
}

void World::RemoveRoot(SceneObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

void World::OnComponentAttached(Component* c) {
  components_.push_back(c);
  pendingStart_.push_back(c);
  if (c->owner_->activeInHierarchy()) {
    Awaken(c);
    // Checked again because OnCreate may have disabled, destroyed or deactivated it.
    if (c->enabled_ && !c->IsDestroying() && c->owner_->activeInHierarchy()) EnableCallback(c);
  }
}

void World::Awaken(Component* c) {
  if (c->awakened_) return;
  // Set before the call, so that a callback which leads back here does not run OnCreate twice.
  c->awakened_ = true;
  Guarded(c, "OnCreate", [&] { c->OnCreate(); });
}

void World::EnableCallback(Component* c) {
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  Guarded(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::DisableCallback(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void World::PropagateActive(SceneObject* o) {
  SceneObject* parent = o->parent();
  bool now = o->activeSelf_ && (!parent || parent->activeInHierarchy_);
  // No change here means nothing to pass on, so the subtree is skipped; the parent's flag has to
  // be up to date by now.
  if (now == o->activeInHierarchy_) return;
  o->activeInHierarchy_ = now;
  auto& comps = o->components_;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->IsDestroying()) continue;
    if (now) {
      Awaken(c);
      if (c->enabled_ && o->activeInHierarchy_) EnableCallback(c);
    } else {
      DisableCallback(c);
      StopRoutines(c);
    }
  }
  // Children may be re-parented by the callbacks: walk a copy.
  auto children = o->transform_.children_;
  for (Transform* t : children)
    if (t->parent_ == &o->transform_) PropagateActive(t->sceneObject());
}

void World::QueueDestroy(Object* o) {
  destroyQueue_.push_back(ObjectRef<Object>(o));
}

void World::DestroyComponentNow(Component* c, bool objectGoing) {
  StopRoutines(c);
  CancelInvokes(c, nullptr);
  // When objectGoing is true, DestroyObjectNow has already run these callbacks for the whole tree.
  if (!objectGoing) {
    DisableCallback(c);
    if (c->awakened_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  // Nulled and not erased, as RunStarts or ForEachLive may be in the middle of these lists.
  for (auto& p : components_)
    if (p == c) p = nullptr;
  for (auto& p : pendingStart_)
    if (p == c) p = nullptr;
  dirty_ = true;
  auto& list = c->owner_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      list.erase(it);  // frees the component
      break;
    }
}

void World::DestroyObjectNow(SceneObject* o) {
  // Collect the subtree first; callbacks run while every object still exists.
  std::vector<SceneObject*> tree{o};
  // The list grows while it is walked, which puts parents before their children: the top object,
  // its children, then theirs.
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (Transform* t : tree[i]->transform_.children_) tree.push_back(t->sceneObject());
  for (SceneObject* s : tree) {
    s->destroying_ = true;
    for (auto& c : s->components_) {
      c->destroying_ = true;
      DisableCallback(c.get());
    }
  }
  for (SceneObject* s : tree)
    for (auto& c : s->components_)
      if (c->awakened_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  o->transform_.DetachFromParent();
  // Backwards, so children are freed before their parents.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject* s = *it;
    while (!s->components_.empty()) DestroyComponentNow(s->components_.back().get(), true);
    s->transform_.children_.clear();
    owned_.erase(s);
  }
}

void World::ProcessDestroys() {
  // Destroy callbacks may destroy more; loop until nothing is queued.
  while (!destroyQueue_.empty()) {
    // Moved out first, since the callbacks may append to destroyQueue_ while this batch is walked.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : queue) {
      Object* o = ref.get();
      if (!o) continue;  // freed with its object earlier in this batch
      if (auto* s = dynamic_cast<SceneObject*>(o))
        DestroyObjectNow(s);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c, false);
    }
  }
  Compact();
}

void World::Compact() {
  CompactRoutines();
  if (!dirty_) return;
  dirty_ = false;
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                    components_.end());
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr),
                      pendingStart_.end());
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const InvokeEntry& e) { return !e.host; }),
                 invokes_.end());
}

int World::StartRoutine(Component* host, Routine::Handle h) {
  int id = nextRoutineId_++;
  routines_.push_back({id, host, h, false});
  // The raised depth turns a stop from inside the body into a mark, so h is not destroyed while it
  // runs and done can still be read.
  ++routineDepth_;
  Routine::Begin(h);
  --routineDepth_;
  if (h.promise().done) {
    for (auto& r : routines_)
      if (r.id == id) r.killed = true;
    if (routineDepth_ == 0) CompactRoutines();
    // Ids start at 1, so 0 tells the caller that the routine ended during Begin.
    return 0;
  }
  return id;
}

void World::StopRoutine(int id) {
  for (auto& r : routines_)
    if (r.id == id) r.killed = true;
  if (routineDepth_ == 0) CompactRoutines();
}

void World::StopRoutines(const Component* host) {
  bool any = false;
  for (auto& r : routines_)
    if (r.host == host && !r.killed) r.killed = any = true;
  if (any && routineDepth_ == 0) CompactRoutines();
}

void World::CompactRoutines() {
  // A handle may belong to a routine that is running further up the stack, so nothing is freed
  // until the depth is 0.
  if (routineDepth_ != 0) return;
  auto it = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& r) {
    if (!r.killed) return false;
    if (r.handle) r.handle.destroy();
    return true;
  });
  routines_.erase(it, routines_.end());
}

void World::TickRoutines() {
  ++routineDepth_;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].killed) continue;
    // Reading host is valid after the killed check, because DestroyComponentNow marks a
    // component's routines before freeing it.
    if (routines_[i].host->IsDestroying()) {  // its host goes at the frame's end; so does it
      routines_[i].killed = true;
      continue;
    }
    // Copied, because Tick may start a routine and make the vector reallocate.
    Routine::Handle h = routines_[i].handle;
    bool finished = Routine::Tick(h);
    if (finished) routines_[i].killed = true;  // index still valid: entries only append
  }
  --routineDepth_;
  CompactRoutines();
}

void World::AddInvoke(Component* host, const std::string& name, double at) {
  invokes_.push_back({ObjectRef<Component>(host), name, at, Time::frameCount()});
}

void World::CancelInvokes(const Component* host, const std::string* name) {
  // Only the host is cleared, so a RunInvokes pass in progress keeps its indices; a null name
  // matches all of the host's entries.
  for (auto& e : invokes_)
    if (e.host.get() == host && (!name || e.name == *name)) e.host.reset();
  dirty_ = true;
}

bool World::IsInvoking(const Component* host, const std::string& name) const {
  for (auto& e : invokes_)
    if (e.host.get() == host && e.name == name) return true;
  return false;
}

void World::RunInvokes() {
  double now = Time::timeAsDouble();
  long frame = Time::frameCount();
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    InvokeEntry& e = invokes_[i];
    Component* host = e.host.get();
    // An entry waits for a later frame even with no delay: added in frame 10, it runs in frame 11
    // at the earliest.
    if (!host || host->IsDestroying() || e.at > now || e.frame >= frame) continue;
    // The name is copied and the entry released before the call, because the handler may add an
    // invoke and so move the storage e refers to.
    std::string name = e.name;
    e.host.reset();
    dirty_ = true;
    Guarded(host, "Invoke", [&] { host->ReceiveMessage(name, {}); });
  }
}

void World::RunStarts() {
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    if (c->IsDestroying()) {
      pendingStart_[i] = nullptr;
      continue;
    }
    // Stays queued and is tried again by the next RunStarts.
    if (!c->awakened_ || !c->isActiveAndEnabled()) continue;
    pendingStart_[i] = nullptr;
    c->started_ = true;
    Guarded(c, "OnStart", [&] { c->OnStart(); });
  }
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr),
                      pendingStart_.end());
}

void World::DestroyEverything() {
  for (auto* root : std::vector<SceneObject*>(roots_)) Object::Destroy(root);
  ProcessDestroys();
  // Catches routines still left once the objects are gone.
  for (auto& r : routines_) r.killed = true;
  CompactRoutines();
  invokes_.clear();
  roots_.clear();
}

}  // namespace engine
