#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/packages/Formats.h"
#include "resources/Operation.h"

namespace resources {

class Download;

// Downloads an update's packages into the version's temporary folder, deletes what is to go,
// moves the downloads into the download folder and removes the temporary folder.
class DownloadVersions : public Operation {
 public:
  enum class UpdateState { Down = 0, Delete = 1, Move = 2, Finish = 3 };

  std::vector<packages::CatalogueEntry> bundles;  // to download
  std::vector<packages::CatalogueEntry> deletes;  // to delete from the download folder
  std::int64_t totalSize = 0;
  std::int64_t downloadedBytes = 0;
  UpdateState updateState = UpdateState::Down;
  // Called each frame while downloading, once for each later state passed (several may pass in
  // one frame), and once more after a failed download.
  engine::Event<DownloadVersions*> updated;

  DownloadVersions();
  ~DownloadVersions() override;

  void Start() override;

 protected:
  void Update() override;

 private:
  struct Running {
    packages::CatalogueEntry entry;
    std::shared_ptr<Download> download;
  };
  void UpdateDown();
  void UpdateDelete();
  void UpdateMove();
  void UpdateFinish();
  void Fail(const std::string& error);

  std::string folder_;  // this version's temporary download folder
  std::vector<Running> running_;
  std::vector<packages::CatalogueEntry> downloaded_;
  std::int64_t finishedBytes_ = 0;
};

}  // namespace resources
