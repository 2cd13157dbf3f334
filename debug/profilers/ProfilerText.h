#pragma once

// Times and texts of the profiler pages: a wall clock that tests can replace, the two local time
// formats of saved file names and shown sample times, fixed-point numbers and text order.

#include <chrono>
#include <functional>
#include <locale>
#include <string>
#include <string_view>

namespace RJFramework {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
inline WallClock SystemWallClock() {
  return [] { return std::chrono::system_clock::now(); };
}

// "yyyyMMdd_HHmmss", local time (file names).
std::string FileTimeStamp(std::chrono::system_clock::time_point time);
// "yyyy-MM-dd HH:mm:ss", local time (sample times).
std::string SampleTimeText(std::chrono::system_clock::time_point time);
// `value` with `decimals` digits after the point (fixed-point), a half rounded away from zero.
std::string FixedText(double value, int decimals);
// The order of texts in the collation of the global C++ locale (byte order under the "C"
// locale, which the player keeps), taken once for the many comparisons of a sort.
class TextCollation {
 public:
  TextCollation();
  // <0, 0 or >0.
  int operator()(std::string_view a, std::string_view b) const;

 private:
  std::locale locale_;
  const std::collate<char>* collate_ = nullptr;  // null: byte order
};

}  // namespace RJFramework
