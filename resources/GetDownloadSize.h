#pragma once

#include <cstdint>
#include <vector>

#include "platform/packages/Formats.h"
#include "resources/Operation.h"

namespace resources {

// Measures an update: the server catalogue's packages needed before play that the device lacks.
class GetDownloadSize : public Operation {
 public:
  std::vector<packages::CatalogueEntry> bundles;  // the server catalogue's entries
  std::vector<packages::CatalogueEntry> result;   // to download
  std::vector<packages::CatalogueEntry> deletes;  // to delete (never filled)
  std::int64_t totalSize = 0;
  std::int64_t deleteSize = 0;

  // Real seconds of checking per frame (MD5 of files already downloaded can take a while).
  static constexpr double kSecondsPerFrame = 0.008;

  void Start() override;

 protected:
  void Update() override;

 private:
  std::size_t next_ = 0;
};

}  // namespace resources
