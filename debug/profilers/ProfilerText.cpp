#include "debug/profilers/ProfilerText.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace RJFramework {
namespace {

std::string Local(std::chrono::system_clock::time_point time, const char* format) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

}  // namespace

std::string FileTimeStamp(std::chrono::system_clock::time_point time) {
  return Local(time, "%Y%m%d_%H%M%S");
}

std::string SampleTimeText(std::chrono::system_clock::time_point time) {
  return Local(time, "%Y-%m-%d %H:%M:%S");
}

std::string FixedText(double value, int decimals) {
  // printf rounds an exact half of the last digit to even; the shown texts round it away from
  // zero (0.0625 at three decimals is 0.063). Only an exact half differs, so only that moves.
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  if (std::isfinite(scaled) && std::fma(value, scale, -scaled) == 0 &&
      std::fabs(scaled - std::trunc(scaled)) == 0.5)
    value = (scaled + std::copysign(0.5, scaled)) / scale;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

TextCollation::TextCollation() {
  if (locale_ != std::locale::classic()) collate_ = &std::use_facet<std::collate<char>>(locale_);
}

int TextCollation::operator()(std::string_view a, std::string_view b) const {
  if (!collate_) return a.compare(b);
  return collate_->compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

}  // namespace RJFramework
