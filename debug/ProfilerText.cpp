#include "debug/ProfilerText.h"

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
