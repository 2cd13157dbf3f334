#include "debug/loaded/PathEx.h"

namespace RJFramework {

std::string& PathEx::stringBuilder() {
  // Made on first use, so that joins from other static initialisers find it.
  static std::string mCacheStringBuilder = [] {
    std::string s;
    s.reserve(kBuilderCapacity);
    return s;
  }();
  mCacheStringBuilder.clear();  // keeps the capacity
  return mCacheStringBuilder;
}

std::string PathEx::Standardize(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string PathEx::Combine(std::string_view dir, std::string_view path) {
  if (dir.empty()) return std::string(path);
  if (dir.back() == '/') return std::string(dir).append(path);
  std::string& sb = stringBuilder();
  sb.append(dir).append(1, '/').append(path);
  return sb;  // a copy: the builder stays shared
}

std::string PathEx::Combine(std::string_view dir, std::string_view dir2, std::string_view path) {
  if (dir.empty()) return Combine(dir2, path);
  if (dir2.empty()) return Combine(dir, path);
  std::string& sb = stringBuilder();
  sb.append(dir);
  if (dir.back() != '/') sb.append(1, '/');
  sb.append(dir2);
  if (dir2.back() != '/') sb.append(1, '/');
  sb.append(path);
  return sb;
}

std::string PathEx::GetRootDir(std::string_view path) {
  std::size_t at = path.find_first_of(std::string_view(mCacheChars, 2));
  return std::string(at == std::string_view::npos ? path : path.substr(0, at));
}

std::string PathEx::RemoveExtension(std::string_view path) {
  std::size_t dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string PathEx::SplitExtenstion(std::string_view path, std::optional<std::string>& extension) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    extension.reset();
    return std::string(path);
  }
  extension = std::string(path.substr(dot));
  return std::string(path.substr(0, dot));
}

std::string PathEx::RemoveFront(std::string_view path, int time) {
  std::size_t start = 0;
  for (int count = 0; count < time;) {
    std::size_t at = path.find_first_of(std::string_view(mCacheChars, 2), start);
    if (at == std::string_view::npos) return {};
    if (at != start) ++count;  // a separator right at the start is no component
    start = at + 1;
  }
  return std::string(path.substr(start));
}

std::string PathEx::RemoveBack(std::string_view path, int time) {
  std::size_t end = path.size();
  for (int count = 0; count < time;) {
    if (end == 0) return {};
    std::size_t at = path.find_last_of(std::string_view(mCacheChars, 2), end - 1);
    if (at == std::string_view::npos) return {};
    if (at != end - 1) ++count;  // a trailing separator is no component
    end = at;
  }
  return std::string(path.substr(0, end));
}

bool PathEx::InDirectory(std::string_view path, std::string_view dir) {
  if (dir.empty() || path.size() <= dir.size() || !path.starts_with(dir)) return false;
  return dir.back() == '/' || path[dir.size()] == '/';
}

}  // namespace RJFramework
