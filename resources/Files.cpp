/*
 * Reads, writes, moves and removes files for the resource code, reporting failures as false plus a
 * text. Writing and moving make the target's folder first. Data that has to be written or copied
 * goes into a `.tmp` file beside the target, which a rename then puts in place. No state is kept
 * between calls.
 */
#include "resources/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace resources::files {
namespace fs = std::filesystem;

namespace {
// Callers may pass a null `error` when they don't need the reason. Returning false lets a failing
// step report and leave in one statement.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}
}  // namespace

// `out` is assigned only after the whole file was read, so a failed read leaves the caller's text
// as it was.
bool ReadText(const std::string& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return Fail(error, "cannot read " + path);
  *out = std::move(buffer).str();
  return true;
}

bool MakeParentFolder(const std::string& path, std::string* error) {
  fs::path parent = fs::path(path).parent_path();
  // A bare name such as "a.txt" has no parent part, so there is nothing to make.
  if (parent.empty()) return true;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return Fail(error, "cannot make folder " + parent.string() + ": " + ec.message());
  return true;
}

bool WriteAtomically(const std::string& path, std::string_view bytes, std::string* error,
                     Durability durability) {
  if (!MakeParentFolder(path, error)) return false;
  // Being in the target's own folder keeps the temporary file on the same file system, which
  // rename needs.
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot write " + temp + ": " + std::strerror(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  // A write may take only part of the bytes: of 10000, if 4096 go out, the next turn offers the
  // remaining 5904.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Taken before close and unlink, as either may overwrite errno.
      std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(error, "cannot write " + temp + ": " + reason);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The flush must come before the rename; otherwise a power cut could leave the final name on a
  // file whose data never reached the disk.
  bool synced = durability == Durability::Cache || ::fsync(fd) == 0;
  std::string reason = synced ? "" : std::strerror(errno);
  ::close(fd);
  if (!synced) {
    ::unlink(temp.c_str());
    return Fail(error, "cannot flush " + temp + ": " + reason);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return Fail(error, "cannot rename " + temp + " to " + path + ": " + reason);
  }
  return true;
}

bool Move(const std::string& from, const std::string& to, std::string* error) {
  if (!MakeParentFolder(to, error)) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // Only a move across file systems is retried as a copy; other errors would not be cured by one.
  if (ec != std::errc::cross_device_link)
    return Fail(error, "cannot move " + from + " to " + to + ": " + ec.message());
  const std::string temp = to + ".tmp";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    fs::remove(temp);
    return Fail(error, "cannot move " + from + " to " + to + ": " + ec.message());
  }
  // The target is complete by now, so a source that cannot be deleted does not fail the move.
  fs::remove(from, ec);
  return true;
}

// True only for a regular file: a folder, a missing path or a failed query gives false.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool Remove(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return Fail(error, "cannot remove " + path + ": " + ec.message());
  return true;
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // An empty folder gets no separator, so "" and "/b" give "b", while "a/" and "/b" give "a/b".
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace resources::files
