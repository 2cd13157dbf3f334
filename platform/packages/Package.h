#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/packages/Formats.h"

struct zip_source;
struct zip_error;

namespace packages {

// An open resource package: a zip archive with manifest.json and its asset files. Reads may
// come from any thread. Every error text begins with the package's origin (path or URL).
class Package {
 public:
  // The whole file.
  static std::unique_ptr<Package> OpenFile(const std::string& path, std::string& error);
  // `length` bytes at `offset` inside `path` (a package packed into cmp.pack).
  static std::unique_ptr<Package> OpenRange(const std::string& path, std::int64_t offset,
                                            std::int64_t length, std::string& error);
  // Bytes already in memory (after a download); `origin` names them in errors (the URL).
  static std::unique_ptr<Package> OpenBytes(std::vector<std::uint8_t> bytes, std::string origin,
                                            std::string& error);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const Manifest& manifest() const { return manifest_; }
  const std::string& origin() const { return origin_; }
  // The first asset of the manifest; null for a package without assets.
  const AssetEntry* mainAsset() const;

  // What the open package keeps in memory: the bytes it was opened from when they came from
  // memory, its manifest and origin. The archive library's own directory is not visible to us
  // and is not counted.
  std::size_t heldBytes() const;

  // False with the error when the package has no such asset or its bytes cannot be read.
  bool ReadAsset(std::string_view name, std::vector<std::uint8_t>& bytes, std::string& error) const;

 private:
  struct Zip;
  Package(std::unique_ptr<Zip> zip, std::string origin);
  // Opens the archive over `source` (null: `sourceError` says why) and reads its manifest.
  static std::unique_ptr<Package> Open(std::unique_ptr<Zip> zip, zip_source* source,
                                       zip_error& sourceError, std::string origin,
                                       std::string& error);
  bool ReadEntry(std::string_view entry, std::vector<std::uint8_t>& bytes,
                 std::string& error) const;

  std::unique_ptr<Zip> zip_;
  std::string origin_;
  Manifest manifest_;
  mutable std::mutex mutex_;  // one zip handle is not safe for two readers at once
};

}  // namespace packages
