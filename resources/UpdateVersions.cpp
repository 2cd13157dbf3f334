/*
 * Follows one server version load and turns its status into the end of this operation. Start takes
 * the loadable, Update polls it until the status is final, and Override and Dispose work on the
 * same object afterwards.
 */
#include "resources/UpdateVersions.h"

#include "platform/engine/EngineLog.h"

namespace resources {

void UpdateVersions::Start() {
  assets = ManifestAsset::LoadServer();
  Operation::Start();
}

void UpdateVersions::Update() {
  if (!assets) {
    // Start got no loadable, so there is nothing to poll and the operation ends at once.
    Finish("assets == null");
    return;
  }
  switch (assets->status) {
    case LoadableStatus::Success:
      // Success only with a catalogue in hand: nothing else may count as loaded.
      Finish(assets->catalogue
                 ? std::string()
                 : (assets->error.empty() ? "server catalogue is missing" : assets->error));
      break;
    case LoadableStatus::Failed:
      Finish(assets->error.empty() ? "server version failed to load" : assets->error);
      break;
    case LoadableStatus::UnLoaded:
      Finish(assets->error.empty() ? "server version was unloaded before it loaded"
                                   : assets->error);
      break;
    default:
      // Still loading: no finer step is known here, so progress stays at one half until a final
      // status arrives.
      progress = 0.5f;
      break;
  }
}

bool UpdateVersions::Override(std::string* error) {
  if (!assets) {
    engine::EngineLog::Error("UpdateVersions::Override before Start");
    if (error) *error = "the update check has not started";
    return false;
  }
  return assets->Override(error);
}

void UpdateVersions::Dispose() {
  // The count is tested as well, so Release is not called when no reference is left.
  if (!assets || assets->status == LoadableStatus::UnLoaded) return;
  if (assets->Count > 0) assets->Release();
}

}  // namespace resources
