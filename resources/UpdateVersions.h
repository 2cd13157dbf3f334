#pragma once

#include <memory>
#include <string>

#include "resources/ManifestAsset.h"
#include "resources/Operation.h"

namespace resources {

// Loads the server's version information (ManifestAsset) and finishes with its outcome.
class UpdateVersions : public Operation {
 public:
  // The server side's loadable, held with one reference from Start until Dispose.
  std::shared_ptr<ManifestAsset> assets;

  void Start() override;
  // Makes the loaded server version the local one (ManifestAsset::Override). False with the
  // reason when it could not be made local: the update has not happened.
  bool Override(std::string* error = nullptr);
  // Drops this operation's reference on `assets` (once per call) unless it was unloaded.
  void Dispose();

 protected:
  void Update() override;
};

}  // namespace resources
