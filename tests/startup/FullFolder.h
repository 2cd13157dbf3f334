#pragma once

#include <filesystem>
#include <string>

namespace startuptest {

// A folder that takes no more writes, for the roads of a full disk. As root a small tmpfs is
// mounted over it (what it held is hidden until the end) and Fill() fills it up; without the
// right to mount, Fill() makes the folder read-only instead. The folder is given back at the end.
class FullFolder {
 public:
  explicit FullFolder(std::filesystem::path folder);
  ~FullFolder();
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  // No write succeeds in the folder from now on. False when that could not be made so (root
  // without the right to mount): the test cannot run here.
  bool Fill();
  // The system's text for a write into the folder ("No space left on device").
  const std::string& reason() const { return reason_; }
  bool mounted() const { return mounted_; }

  static constexpr const char* kSize = "size=8m";

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  bool readOnly_ = false;
  std::string reason_;
};

}  // namespace startuptest
