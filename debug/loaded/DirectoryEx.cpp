#include "debug/loaded/DirectoryEx.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "debug/loaded/FileEx.h"
#include "debug/loaded/PathEx.h"

namespace fs = std::filesystem;

namespace RJFramework {

namespace {

fs::path ToPath(std::string_view text) {
  return fs::path(std::string(text));
}

// True when `path` lies below the existing folder `dir` (symbolic links and "." or ".."
// resolved: compared by identity).
bool LiesBelow(const fs::path& path, const fs::path& dir) {
  fs::path at = fs::weakly_canonical(fs::absolute(path));
  for (fs::path up = at.parent_path(); !up.empty(); up = up.parent_path()) {
    std::error_code ec;
    if (fs::exists(up, ec) && fs::equivalent(up, dir, ec)) return true;
    if (up == up.root_path()) break;
  }
  return false;
}

}  // namespace

void DirectoryEx::CreateDirectory(std::string_view dir) {
  fs::path p = ToPath(dir);
  if (!fs::is_directory(p)) fs::create_directories(p);
}

void DirectoryEx::CreateDirectoryForFile(std::string_view path) {
  CreateDirectory(PathEx::RemoveBack(path, 1));
}

void DirectoryEx::Move(std::string_view srcDir, std::string_view dstDir) {
  if (srcDir == dstDir) return;
  fs::path src = ToPath(srcDir), dst = ToPath(dstDir);
  if (!fs::is_directory(src)) return;
  if (fs::exists(dst) && fs::equivalent(src, dst)) return;  // "./a", "a/", a link to it
  // Deleting the destination would delete the source (or part of it) here.
  if (LiesBelow(dst, src) || LiesBelow(src, dst))
    throw fs::filesystem_error("cannot move a folder into itself or onto a folder that holds it",
                               src, dst, std::make_error_code(std::errc::invalid_argument));
  if (fs::is_directory(fs::symlink_status(dst))) fs::remove_all(dst);
  fs::rename(src, dst);
}

void DirectoryEx::Delete(std::string_view path, bool recursive) {
  fs::path p = ToPath(path);
  if (!fs::is_directory(p)) return;
  if (recursive)
    fs::remove_all(p);
  else
    fs::remove(p);
}

void DirectoryEx::Copy(std::string_view srcDir, std::string_view dstDir) {
  fs::path src = ToPath(srcDir);
  if (!fs::is_directory(src)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src))
    if (entry.is_regular_file()) files.push_back(entry.path());
  for (const fs::path& file : files) {
    // Joined with one "/" whether or not the folder texts end with a separator.
    std::string rest = file.lexically_relative(src).generic_string();
    FileEx::Copy(file.string(), PathEx::Combine(dstDir, rest));
  }
}

bool DirectoryEx::IsEmpty(std::string_view path) {
  fs::path p = ToPath(path);
  return fs::is_directory(p) && fs::is_empty(p);
}

}  // namespace RJFramework
