#pragma once

// Shared by the fuzz targets: the input as text, and a check that stops the run when a reader
// breaks a promise of its own (the sanitizers catch the rest).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

// A reader's accepted value written out and read back must give the same value: what the
// packer writes the player must read, byte for byte.
template <class Parse, class Value>
void RequireRoundTrip(Parse parse, const Value& value, const char* what) {
  const auto again = parse(ToJson(value), "round trip");
  Require(again.ok(), what);
  Require(ToJson(again.value) == ToJson(value), what);
}

// A file in memory for readers that take a path: one per target and name, its bytes replaced by
// each Write. Path() reads it through /proc, like any file.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name)
      : fd_(memfd_create(name, 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
    Require(fd_ >= 0, "memory file");
  }
  // Also puts the file offset at the start, for a writer that continues through fd().
  const std::string& Write(std::string_view bytes) {
    Require(ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0 &&
                pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "memory file write");
    return path_;
  }
  const std::string& Path() const { return path_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string path_;
};

// A temporary folder for the run, removed at its end. In memory where the system has a
// memory file system: a disk's file system may write a file out at each close after it was
// truncated or renamed over (ext4 does), which made a target wait on the disk for each input.
class TempFolder {
 public:
  explicit TempFolder(const char* name) {
    const char* parent = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(parent) + "/fuzz-" + name + "-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(std::string_view file) const { return path_ + "/" + std::string(file); }

 private:
  std::string path_;
};

}  // namespace fuzz
