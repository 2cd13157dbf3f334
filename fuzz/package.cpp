// A resource package (a zip with manifest.json) as downloaded bytes and as a byte range of a
// file, as the packed in-package file holds it; every asset of an accepted package is read.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/packages/Package.h"

namespace {

// Bytes in front of the package inside the file, as cmp.pack has the packages before it.
constexpr std::size_t kRangeOffset = 7;

void ReadEvery(const packages::Package& package) {
  for (const packages::AssetEntry& asset : package.manifest().assets) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!package.ReadAsset(asset.name, bytes, error))
      fuzz::Require(!error.empty() && bytes.empty(), "a failed read says why and gives nothing");
  }
  fuzz::Require(
      package.mainAsset() ==
          (package.manifest().assets.empty() ? nullptr : &package.manifest().assets.front()),
      "the main asset is the first");
}

// One file for the whole run: the range code reads it through its path.
int RangeFile() {
  static const int fd = memfd_create("package-range", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using packages::Package;
  std::string error;
  if (auto package = Package::OpenBytes({data, data + size}, "downloaded.zip", error))
    ReadEvery(*package);
  else
    fuzz::Require(!error.empty(), "a refused package says why");

  const int fd = RangeFile();
  fuzz::Require(fd >= 0 && ftruncate(fd, 0) == 0, "range file");
  const std::string prefix(kRangeOffset, 'x'), suffix = "trailing";
  std::string file = prefix + std::string(fuzz::Text(data, size)) + suffix;
  fuzz::Require(pwrite(fd, file.data(), file.size(), 0) == static_cast<ssize_t>(file.size()),
                "range file write");
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  error.clear();
  if (auto package = Package::OpenRange(path, kRangeOffset, static_cast<std::int64_t>(size), error))
    ReadEvery(*package);
  else
    fuzz::Require(!error.empty(), "a refused range says why");
  return 0;
}
