/*
 * Makes a folder refuse writes, so that tests can meet the error of a full disk. The constructor
 * creates the folder and tries to mount a tmpfs over it, Fill() then writes that full or takes
 * away the write permission, and the destructor undoes whichever was done.
 */
#include "FullFolder.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace startuptest {
namespace {

// The error of a small write into `folder`; empty when it succeeds.
std::string WriteError(const std::filesystem::path& folder) {
  const std::string path = (folder / "probe").string();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::vector<char> bytes(4096, 'x');
  std::string error;
  // The flush is part of the test, as some file systems report missing space only then.
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0)
    error = std::strerror(errno);
  ::close(fd);
  ::unlink(path.c_str());
  return error;
}

}  // namespace

FullFolder::FullFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kSize) == 0;
}

FullFolder::~FullFolder() {
  // Detaching works even while a file in the folder is still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  if (readOnly_) ::chmod(folder_.c_str(), 0755);
}

bool FullFolder::Fill() {
  if (mounted_) {
    const std::string filler = (folder_ / "filler").string();
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(64 * 1024, '\0');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    // The last blocks: byte by byte until nothing fits.
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
  } else {
    readOnly_ = ::chmod(folder_.c_str(), 0555) == 0;
  }
  // A real write decides, not the steps above: root ignores the permission bits, so after a mere
  // chmod it can still write and Fill() returns false.
  reason_ = WriteError(folder_);
  return !reason_.empty();
}

}  // namespace startuptest
