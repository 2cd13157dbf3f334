#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/packages/Formats.h"
#include "resources/Operation.h"

namespace resources {

// Measures an update: the server catalogue's packages needed before play that the device lacks
// whole (missing, damaged or of another version), and any other package whose stored file is
// damaged. A package counts as present only with its entry's length and MD5. Fails naming the
// entry when a length is negative, zero for a file that is not empty, or makes the total
// overflow: such a catalogue cannot be measured.
class GetDownloadSize : public Operation {
 public:
  std::vector<packages::CatalogueEntry> bundles;  // the server catalogue's entries
  std::vector<packages::CatalogueEntry> result;   // to download
  std::vector<packages::CatalogueEntry> deletes;  // to delete (never filled)
  std::int64_t totalSize = 0;
  std::int64_t deleteSize = 0;

  // The MD5 of no bytes: the one entry a length of 0 may have.
  static constexpr std::string_view kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

  // Real seconds of checking per frame (MD5 of files already downloaded can take a while).
  static constexpr double kSecondsPerFrame = 0.008;

  void Start() override;

 protected:
  void Update() override;

 private:
  // The entry's length cannot be right, or it cannot be added to the total: the reason.
  std::string CheckLength(const packages::CatalogueEntry& entry) const;
  std::size_t next_ = 0;
  // The longest entry counted so far: when the total overflows, its length is the one that
  // cannot be right.
  const packages::CatalogueEntry* longest_ = nullptr;
};

}  // namespace resources
