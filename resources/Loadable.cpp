#include "resources/Loadable.h"

#include <algorithm>
#include <exception>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace resources {

std::string_view ToString(LoadableStatus status) {
  switch (status) {
    case LoadableStatus::Wait:
      return "Wait";
    case LoadableStatus::PreLoading:
      return "PreLoading";
    case LoadableStatus::Loading:
      return "Loading";
    case LoadableStatus::BundleLoading:
      return "BundleLoading";
    case LoadableStatus::AssetLoading:
      return "AssetLoading";
    case LoadableStatus::Success:
      return "Success";
    case LoadableStatus::Failed:
      return "Failed";
    case LoadableStatus::Downloading:
      return "Downloading";
    case LoadableStatus::UnLoaded:
      return "UnLoaded";
    case LoadableStatus::CheckVersion:
      return "CheckVersion";
  }
  return "?";
}

// The lists are never destroyed: pooled loadables must not go back to a pool during exit.
std::vector<std::shared_ptr<Loadable>>& Loadable::Loading() {
  static auto* list = new std::vector<std::shared_ptr<Loadable>>();
  return *list;
}
std::vector<std::shared_ptr<Loadable>>& Loadable::Unused() {
  static auto* list = new std::vector<std::shared_ptr<Loadable>>();
  return *list;
}
// Weak, so being listed here does not keep a loadable alive; UnloadAll uses it to reach those that
// are.
std::vector<std::weak_ptr<Loadable>>& Loadable::Loaded() {
  static auto* list = new std::vector<std::weak_ptr<Loadable>>();
  return *list;
}

void Loadable::Retain() {
  if (Count == kMaxCount) {
    engine::EngineLog::Error("reference count of " + pathOrURL + " is at its limit");
    return;
  }
  ++Count;
}

void Loadable::Release() {
  if (Count == 0) {
    engine::EngineLog::Error("release of " + pathOrURL + " without a reference");
    return;
  }
  // At 65535 further users may have been refused by Retain, so counting down could reach zero
  // while some remain.
  if (Count == kMaxCount) return;  // saturated: its users can no longer be counted
  if (--Count == 0) OnUnused();
}

// An item is listed once. If it is used again and dropped before ClearUnused meets it, only its
// time is renewed, so a delay measured from that time starts over.
void Loadable::OnUnused() {
  unusedSince_ = engine::Time::realtimeSinceStartup();
  auto self = shared_from_this();
  auto& unused = Unused();
  if (std::find(unused.begin(), unused.end(), self) == unused.end()) unused.push_back(self);
}

// Does nothing once the load has started or is already queued, so several users may call it.
void Loadable::Load() {
  if (status != LoadableStatus::Wait) return;
  auto self = shared_from_this();
  auto& loading = Loading();
  if (std::find(loading.begin(), loading.end(), self) != loading.end()) return;
  loading.push_back(self);
  Loaded().push_back(self);
}

void Loadable::LoadNow() {
  Load();
  if (!isDone()) Step();
}

void Loadable::Unload() {
  if (status == LoadableStatus::UnLoaded) return;
  auto self = shared_from_this();  // keeps us alive while the lists let go
  // Off the lists before OnUnload runs, so an unload in mid-load gets no further steps from the
  // ticker.
  std::erase(Loading(), self);
  std::erase(Unused(), self);
  std::erase_if(Loaded(), [&](const std::weak_ptr<Loadable>& w) {
    auto p = w.lock();
    return !p || p == self;
  });
  try {
    OnUnload();
  } catch (const std::exception& e) {
    engine::EngineLog::Exception(e);
  }
  // Set even when OnUnload threw, so the unload is not tried again.
  status = LoadableStatus::UnLoaded;
}

void Loadable::Finish(std::string_view errorCode) {
  error = std::string(errorCode);
  status = error.empty() ? LoadableStatus::Success : LoadableStatus::Failed;
}

// Makes the object fit for another load. The shared lists are not touched here.
void Loadable::ResetLoadable() {
  Count = 0;
  status = LoadableStatus::Wait;
  error.clear();
  pathOrURL.clear();
  unusedSince_ = 0;
}

void Loadable::Step() {
  try {
    if (status == LoadableStatus::Wait) {
      // Changed before OnLoad, so a Load call made from inside it returns at once.
      status = LoadableStatus::Loading;
      OnLoad();
    }
    // A load that did not finish in OnLoad gets its first update in the same step.
    if (!isDone()) OnUpdate();
  } catch (const std::exception& e) {
    engine::EngineLog::Exception(e);
    // An exception with an empty message needs a substitute text, because Finish takes an empty
    // one as success.
    Finish(e.what()[0] ? e.what() : "load failed");
  }
}

void Loadable::UpdateAll(Deadline deadline) {
  auto& loading = Loading();
  // Loads queued by a step wait for the next pass, as the count is fixed here. The second bound
  // covers steps that shorten the list by unloading.
  const std::size_t count = loading.size();
  for (std::size_t i = 0; i < count && i < loading.size(); ++i) {
    if (i > 0 && std::chrono::steady_clock::now() >= deadline) break;
    std::shared_ptr<Loadable> item = loading[i];
    if (!item->isDone()) item->Step();
  }
  std::vector<std::shared_ptr<Loadable>> finished;
  std::erase_if(loading, [&](const std::shared_ptr<Loadable>& item) {
    if (!item->isDone()) return false;
    finished.push_back(item);
    return true;
  });
  // Called after the list is settled, so OnComplete may queue or unload loads. One that throws
  // does not keep the others from theirs.
  for (auto& item : finished) {
    try {
      item->OnComplete();
    } catch (const std::exception& e) {
      engine::EngineLog::Exception(e);
    }
  }
}

void Loadable::ClearUnused(Deadline deadline) {
  if (engine::SceneManager::isLoading()) return;
  auto& unused = Unused();
  // Unloading an asset can release its packages, which join the list behind it and go in the
  // same pass while time is left.
  for (std::size_t i = 0; i < unused.size();) {
    if (i > 0 && std::chrono::steady_clock::now() >= deadline) break;
    std::shared_ptr<Loadable> item = unused[i];
    // Taken into use again, or already unloaded by another path: it leaves the list without an
    // unload. The next item slides into index i, so i stays.
    if (item->Count > 0 || item->status == LoadableStatus::UnLoaded) {
      unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!item->isDone() || !item->ReadyToUnload()) {
      ++i;
      continue;
    }
    item->Unload();  // removes it from the list
  }
}

void Loadable::UnloadAll() {
  // Owning copies come first, because each Unload edits `Loaded` and may drop the last other
  // reference to an item.
  std::vector<std::shared_ptr<Loadable>> all;
  for (auto& w : Loaded())
    if (auto p = w.lock()) all.push_back(p);
  for (auto& p : all) p->Unload();
  // Unloading one item can release another that was unloaded before it, which puts that one back
  // on `Unused`; clearing drops such leftovers.
  Loading().clear();
  Unused().clear();
  Loaded().clear();
}

std::size_t Loadable::LoadingCount() {
  return Loading().size();
}
std::size_t Loadable::UnusedCount() {
  return Unused().size();
}

}  // namespace resources
