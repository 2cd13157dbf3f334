/*
 * Declares the one shared World, which owns the scene objects through owned_ and elsewhere refers
 * to objects and components by raw pointer, or by weak reference in the invokes and the destroy
 * queue. Attaching a component feeds components_ and pendingStart_; ForEachLive visits it only
 * after RunStarts has marked it started.
 */
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class SceneObject;

// The engine's object store and schedulers. Internal to platform/engine; other code uses
// SceneObject, Component, FrameLoop and SceneManager.
class World {
 public:
  static World& Get();

  void AddObject(std::unique_ptr<SceneObject> object);
  void AddRoot(SceneObject* o);
  void RemoveRoot(SceneObject* o);
  const std::vector<SceneObject*>& roots() const { return roots_; }

  void OnComponentAttached(Component* c);
  void PropagateActive(SceneObject* o);  // after activeSelf or parent changed
  void Awaken(Component* c);
  void EnableCallback(Component* c);
  void DisableCallback(Component* c);

  // Only queues; the object is freed later, in ProcessDestroys.
  void QueueDestroy(Object* o);
  void ProcessDestroys();

  int StartRoutine(Component* host, Routine::Handle h);
  void StopRoutine(int id);
  void StopRoutines(const Component* host);
  void TickRoutines();

  void AddInvoke(Component* host, const std::string& name, double at);
  void CancelInvokes(const Component* host, const std::string* name);
  bool IsInvoking(const Component* host, const std::string& name) const;
  void RunInvokes();

  void RunStarts();
  template <class F>
  void ForEachLive(F&& f) {
    // Goes by index because f may attach components and move the storage; the state is checked
    // right before each call, since an earlier call may have disabled or destroyed a later
    // component.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (c && c->started_ && !c->IsDestroying() && c->enabled_ && c->owner_->activeInHierarchy())
        f(c);
    }
  }

  void DestroyEverything();

 private:
  struct RoutineEntry {
    int id;
    Component* host;
    Routine::Handle handle;
    bool killed;
  };
  struct InvokeEntry {
    ObjectRef<Component> host;
    std::string name;
    double at;
    // Frame in which it was added; RunInvokes skips it until a later one.
    long frame;
  };

  void DestroyComponentNow(Component* c, bool objectGoing);
  void DestroyObjectNow(SceneObject* o);
  void CompactRoutines();
  void Compact();

  std::unordered_map<SceneObject*, std::unique_ptr<SceneObject>> owned_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;
  // Still waiting for OnStart; inactive ones stay here.
  std::vector<Component*> pendingStart_;
  std::vector<RoutineEntry> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<ObjectRef<Object>> destroyQueue_;  // weak: an earlier entry may free a later one
  int nextRoutineId_ = 1;
  // Above 0 while routine code is on the stack; handles are then not destroyed.
  int routineDepth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
