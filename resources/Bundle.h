#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/packages/Formats.h"
#include "platform/packages/Package.h"
#include "resources/Loadable.h"
#include "resources/ResourcePackage.h"
#include "resources/VerifiedFiles.h"

namespace resources {

class Download;

// A resource package handle, one per package name. Opened from the first source that has it:
// the download folder (LocalBundle), a byte range of "cmp.pack" or a loose file in the read-only
// folder (ApkAssetBundle), else fetched from the server first (DownloadBundle). Unloaded by the
// ticker as soon as nobody references it.
class Bundle : public Loadable {
 public:
  packages::CatalogueEntry info;

  // The package of the local catalogue named `name` ("Font/simhei.zip", or the resource path
  // "Font/simhei"), with one more reference. Not in the catalogue: a handle that has failed.
  static std::shared_ptr<Bundle> LoadAsync(std::string_view name);
  // The cached handle, or null.
  static std::shared_ptr<Bundle> Find(std::string_view name);
  // Opens the package in this call when it is on the device (nothing to download), so that
  // what waits for it needs no frame; a download is left to the ticker.
  void LoadNowFromDevice();
  static std::size_t CachedCount();

  // The open package; null until the bundle has loaded and after it was unloaded.
  const packages::Package* package() const { return package_.get(); }
  // The engine object of the open package (what the profilers list); null while not open.
  const ResourcePackage* packageObject() const { return packageObject_.get(); }
  // Hashes the bytes the package was opened from against the catalogue's length and MD5, even
  // when they look unchanged (code modules check this before they run). False with the reason.
  bool VerifyMd5(std::string* error) const;

  // Reads and decodes an asset of the package (empty name: the main asset), which must be of
  // `type` when one is given. Null with the reason.
  std::unique_ptr<engine::Object> LoadAssetObject(std::string_view assetName,
                                                  std::optional<packages::AssetType> type,
                                                  std::string* error) const;

 protected:
  friend class BundledAsset;
  static std::shared_ptr<Bundle> LoadInternal(const packages::CatalogueEntry& entry);
  // The package opens from a file of the device, not after a download.
  virtual bool OnDevice() const { return true; }
  void OnUnload() override;
  // The file (and byte range; length 0: the whole file) the package comes from.
  virtual void Source(std::string* path, std::int64_t* offset, std::int64_t* length) const;
  // Keeps the package (null: failed with `error`) and finishes.
  void Open(std::unique_ptr<packages::Package> package, const std::string& error);
  // The bytes of Source as the catalogue's entry must find them.
  VerifiedFiles::Range Whole() const;
  // True when those bytes are whole; otherwise the load fails naming the file.
  bool OpenWhole();

  std::unique_ptr<packages::Package> package_;
  std::unique_ptr<ResourcePackage> packageObject_;  // declared after the package: freed first
};

// A package in the download folder under its stored name.
class LocalBundle : public Bundle {
 protected:
  void OnLoad() override;
};

// A package built into the read-only folder: inside "cmp.pack" or as a loose file.
class ApkAssetBundle : public Bundle {
 public:
  std::int64_t offset = -1;  // -1: a loose file at pathOrURL
  std::int64_t length = 0;

 protected:
  void OnLoad() override;
  void Source(std::string* path, std::int64_t* offset, std::int64_t* length) const override;
};

// A package fetched from the server into the download folder, then opened from there.
class DownloadBundle : public Bundle {
 protected:
  bool OnDevice() const override { return false; }
  void OnLoad() override;
  void OnUpdate() override;
  void OnUnload() override;
  void Source(std::string* path, std::int64_t* offset, std::int64_t* length) const override;

 private:
  std::shared_ptr<Download> download_;
};

}  // namespace resources
