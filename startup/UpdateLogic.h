#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace resources {
class DownloadVersions;
class GetDownloadSize;
class Operation;
class UpdateVersions;
}  // namespace resources

namespace startup {

// The update state machine: loads the server's version information, measures the update, asks
// the player when the configuration wants it, runs the download with the progress panel as its
// observer, makes the new version the local one and hands over to the game module.
class UpdateLogic : public std::enable_shared_from_this<UpdateLogic> {
 public:
  using Updated = std::function<void(resources::DownloadVersions*)>;
  using Completed = std::function<void(resources::Operation*)>;

  static UpdateLogic& Instance();
  // Forgets the instance; the next Instance() makes a fresh one.
  static void Destroy();

  // The pending download in MB with two decimals, for the dialog.
  std::string m_Content;
  // The load of the server's version information and the size check; none after a download.
  std::shared_ptr<resources::UpdateVersions> updateVersions;
  std::shared_ptr<resources::GetDownloadSize> getDownloadSize;
  // The size check found bytes to fetch.
  bool isUpdate = false;

  // Font size of the red tip shown when the update cannot be checked.
  static constexpr int kCheckErrorFontSize = 20;
  // Where the update-size dialog's instance sits once placed in its layer.
  static constexpr const char* kUpdateTipsPath = "UI Root/Tips/UIUpdateTips(Clone)";

  void CheckUpdate(const std::string& resVersionOnServer);
  void UpdateGame(Updated updated = {}, Completed completed = {});
  void RefreshFirstDownloadPanel();
  // The completion of the deletions-only road: the game module is loaded after a good update.
  void OnPreDownloadComplete(resources::Operation* completed);
  void OpneUIUpdateTips();

 private:
  engine::Routine StartCheck();
  engine::Routine StartUpdate(Updated updated, Completed completed);
  void ShowTips();
  void ShowCheckError(const std::string& error);
  // Verifies the server version's code, then makes it local. False with the reason.
  bool Commit(std::string* error);
  // The hand-over to the game module of the local version; the progress panel closes.
  void StartInstalled();

  static std::shared_ptr<UpdateLogic> m_Instance;
};

}  // namespace startup
