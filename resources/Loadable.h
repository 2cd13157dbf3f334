#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/Operation.h"

namespace resources {

enum class LoadableStatus {
  Wait = 0,
  PreLoading = 1,
  Loading = 2,
  BundleLoading = 3,
  AssetLoading = 4,
  Success = 5,
  Failed = 6,
  Downloading = 7,
  UnLoaded = 8,
  CheckVersion = 9,
};

std::string_view ToString(LoadableStatus status);

// A reference-counted load advanced once per frame by the resource ticker: packages, assets and
// the server's version information. Owned through shared_ptr by its cache and its users; the
// count says how many users hold it, and at zero it is scheduled for unloading.
class Loadable : public std::enable_shared_from_this<Loadable> {
 public:
  static constexpr std::uint16_t kMaxCount = 0xFFFF;

  Loadable() = default;
  Loadable(const Loadable&) = delete;
  Loadable& operator=(const Loadable&) = delete;
  virtual ~Loadable() = default;

  std::uint16_t Count = 0;
  LoadableStatus status = LoadableStatus::Wait;
  std::string error;
  std::string pathOrURL;

  bool isDone() const {
    return status == LoadableStatus::Success || status == LoadableStatus::Failed ||
           status == LoadableStatus::UnLoaded;
  }
  bool IsDone() const { return isDone(); }

  // One more user. A count at its 16-bit limit stays there (and is reported) rather than wrap
  // to zero and unload under its users.
  void Retain();
  // One user less; at zero OnUnused runs. Releasing an unreferenced loadable is reported and
  // changes nothing.
  void Release();
  // Schedules the loadable for unloading by the ticker.
  virtual void OnUnused();

  // Queues the load when it has not started; the ticker starts it within its budget.
  void Load();
  // Queues the load and advances it by one step now, as the ticker would: a load whose work
  // runs beside the frames starts, one whose work is on the device may finish in this call.
  void LoadNow();
  // Frees what the load made; status UnLoaded. Safe to call twice.
  void Unload();

  // The ticker's steps: advance loads until `deadline` (at least one), then unload the
  // unreferenced loadables whose time has come (not while a scene is loading).
  static void UpdateAll(Deadline deadline);
  static void ClearUnused(Deadline deadline);
  // Unloads now every finished loadable that no user references, without waiting for its
  // delay; the packages that their unloading releases go in the same call. One with a count
  // above zero is never touched. Nothing unloads while a scene loads. Returns how many went.
  static std::size_t UnloadUnusedAssets();
  // Unloads everything now, referenced or not (a restart of the system).
  static void UnloadAll();
  static std::size_t LoadingCount();
  static std::size_t UnusedCount();

 protected:
  virtual void OnLoad() {}
  virtual void OnUpdate() {}
  virtual void OnUnload() {}
  virtual void OnComplete() {}
  // False while an unreferenced loadable should stay loaded a while longer.
  virtual bool ReadyToUnload() const { return true; }
  // Success when the text is empty, Failed otherwise.
  void Finish(std::string_view errorCode = {});
  void ResetLoadable();
  // Real time (the frame clock) when the count last dropped to zero.
  double unusedSince_ = 0;

 private:
  void Step();
  static std::vector<std::shared_ptr<Loadable>>& Loading();
  static std::vector<std::shared_ptr<Loadable>>& Unused();
  static std::vector<std::weak_ptr<Loadable>>& Loaded();
};

}  // namespace resources
