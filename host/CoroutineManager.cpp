/*
 * Static front for routines that run on one component, reached through the slot
 * _CoroutineManagerHost. Init fills the slot, StartRoutine calls Init when host() finds nothing
 * usable, and the stop calls then do nothing.
 */
#include "host/CoroutineManager.h"

#include <string>

#include "platform/engine/SceneObject.h"

namespace host {

void CoroutineManager::CoroutineManagerHost::OnDestroy() {
  // A new host may already have taken the slot while this one waited for the frame's end.
  if (_CoroutineManagerHost.get() == this) _CoroutineManagerHost.reset();
}

CoroutineManager::CoroutineManagerHost* CoroutineManager::host() {
  CoroutineManagerHost* h = _CoroutineManagerHost.get();
  // A host being destroyed can still be in the slot; counting it as none lets Init put a new one
  // there within the same frame.
  return h && !h->IsDestroying() ? h : nullptr;
}

void CoroutineManager::Init() {
  if (host()) return;
  auto* object = engine::SceneObject::Create(std::string(kObjectName));
  // May overwrite a dying host, which is why OnDestroy compares before it clears the slot.
  _CoroutineManagerHost = object->AddComponent<CoroutineManagerHost>();
  object->KeepAcrossLoads();
}

engine::RoutineHandle CoroutineManager::StartRoutine(engine::Routine routine) {
  if (!host()) Init();
  return host()->StartRoutine(std::move(routine));
}

void CoroutineManager::DoRoutine(engine::Routine routine) {
  StartRoutine(std::move(routine));
}

void CoroutineManager::StopRoutine(engine::RoutineHandle handle) {
  if (auto* h = host()) h->StopRoutine(handle);
}

void CoroutineManager::StopAllRoutines() {
  if (auto* h = host()) h->StopAllRoutines();
}

}  // namespace host
