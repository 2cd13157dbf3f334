#pragma once

// Times and texts of the profiler pages: a wall clock that tests can replace, the two local time
// formats of saved file names and shown sample times, fixed-point numbers and text order.

#include <chrono>
#include <functional>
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
// `value` with `decimals` digits after the point (fixed-point).
std::string FixedText(double value, int decimals);
// <0, 0 or >0: the order of two texts in the collation of the global C++ locale (byte order
// under the "C" locale, which the player keeps).
int CollateText(std::string_view a, std::string_view b);

}  // namespace RJFramework
