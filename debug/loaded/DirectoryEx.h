#pragma once

// Folder operations for loaded code. Errors of the file system come out as
// std::filesystem::filesystem_error with the paths in them.

#include <string_view>

namespace RJFramework {

class DirectoryEx {
 public:
  // With missing parents, unless it exists.
  static void CreateDirectory(std::string_view dir);
  // The folder part of a file path, PathEx::RemoveBack(path, 1).
  static void CreateDirectoryForFile(std::string_view path);
  // Replaces an existing destination folder. Nothing for a missing source or a destination that
  // is the source itself (by the file system's identity, not by text); moving a folder into
  // itself or onto a folder that holds it fails before anything is deleted.
  static void Move(std::string_view srcDir, std::string_view dstDir);
  static void Delete(std::string_view path, bool recursive);
  // Every file below srcDir to the same relative path below dstDir (through FileEx::Copy);
  // empty folders are not copied. The file list is taken before the first copy, so a
  // destination inside the source is not copied again.
  static void Copy(std::string_view srcDir, std::string_view dstDir);
  // False for a missing folder.
  static bool IsEmpty(std::string_view path);
};

}  // namespace RJFramework
