#pragma once

// The profiler's capture file: the frame's profiling scopes, written while the profiler is
// enabled and capturing to its log file, read back by ReadCapture.
//
// Text, one record a line, fields separated by one space, numbers in decimal:
//
//   wrenhold-profile 1
//       header, the first line, once: format name and version.
//   frame <frame> <startUs> <durationUs> <scopes>
//       one frame: the engine's frame count when the frame record began, its start and length
//       in microseconds of the monotonic clock, and the number of scope lines that follow.
//   scope <depth> <startUs> <durationUs> <name>
//       one scope of that frame, in the order the scopes began; depth 0 is outermost; the name
//       is the rest of the line (a line break in it is written as a space). A scope still open
//       when its frame ends is cut at the frame's end.
//
// Capturing again to a file that holds a capture appends frames to it; a file that holds
// something else is left alone.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace profiler {

inline constexpr const char* kCaptureHeader = "wrenhold-profile 1";

struct CaptureScope {
  std::string name;
  int depth = 0;
  std::int64_t startUs = 0;
  std::int64_t durationUs = 0;
};

struct CaptureFrame {
  long frame = 0;
  std::int64_t startUs = 0;
  std::int64_t durationUs = 0;
  std::vector<CaptureScope> scopes;
};

struct Capture {
  std::vector<CaptureFrame> frames;
};

// A capture file that cannot be read; the text says the path, the line and what is wrong.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Capture ReadCapture(const std::string& path);

// The writer's lines (no allocation).
void WriteFrameLine(std::FILE* file, long frame, std::int64_t startUs, std::int64_t durationUs,
                    std::size_t scopes);
void WriteScopeLine(std::FILE* file, int depth, std::int64_t startUs, std::int64_t durationUs,
                    std::string_view name);

}  // namespace profiler
