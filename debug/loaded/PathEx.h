#pragma once

// Path texts with either separator. Searches treat "/" and "\" alike; joins add and test "/"
// only. Missing texts are empty texts here.

#include <optional>
#include <string>
#include <string_view>

namespace RJFramework {

class PathEx {
 public:
  // The separator set searched for.
  static constexpr char mCacheChars[] = {'/', '\\'};
  static constexpr std::size_t kBuilderCapacity = 1024;

  // The shared join builder, emptied. One thread at a time: both Combine forms use it.
  static std::string& stringBuilder();

  static std::string Standardize(std::string_view path);
  static std::string Combine(std::string_view dir, std::string_view path);
  static std::string Combine(std::string_view dir, std::string_view dir2, std::string_view path);
  static std::string GetRootDir(std::string_view path);
  static std::string RemoveExtension(std::string_view path);
  // Returns the text before the last "."; `extension` gets the rest with the "." (none
  // without a ".").
  static std::string SplitExtenstion(std::string_view path, std::optional<std::string>& extension);
  static std::string RemoveFront(std::string_view path, int time);
  static std::string RemoveBack(std::string_view path, int time);
  // An empty `dir` names no folder: false.
  static bool InDirectory(std::string_view path, std::string_view dir);

 private:
  static bool IsSeparator(char c) { return c == mCacheChars[0] || c == mCacheChars[1]; }
};

}  // namespace RJFramework
