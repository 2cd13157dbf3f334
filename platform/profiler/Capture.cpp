/*
 * Writes capture records as text lines and parses them back. The writers only format, so the
 * caller must follow a frame line with exactly as many scope lines as it announced. ReadCapture
 * holds the file to that count and throws at the first mismatch, so a caller gets a whole capture
 * or none.
 */
#include "platform/profiler/Capture.h"

#include <algorithm>
#include <cinttypes>
#include <fstream>
#include <sstream>

namespace profiler {
namespace {

[[noreturn]] void Fail(const std::string& path, long line, const std::string& what) {
  throw CaptureError("profiler capture " + path + ":" + std::to_string(line) + ": " + what);
}

}  // namespace

void WriteFrameLine(std::FILE* file, long frame, std::int64_t startUs, std::int64_t durationUs,
                    std::size_t scopes) {
  std::fprintf(file, "frame %ld %" PRId64 " %" PRId64 " %zu\n", frame, startUs, durationUs, scopes);
}

void WriteScopeLine(std::FILE* file, int depth, std::int64_t startUs, std::int64_t durationUs,
                    std::string_view name) {
  std::fprintf(file, "scope %d %" PRId64 " %" PRId64 " ", depth, startUs, durationUs);
  // A raw line break would make the reader take the rest of the name for a record of its own.
  for (char c : name) std::fputc(c == '\n' || c == '\r' ? ' ' : c, file);
  std::fputc('\n', file);
}

Capture ReadCapture(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw CaptureError("profiler capture " + path + ": cannot open");
  std::string text;
  long lineNo = 1;
  if (!std::getline(in, text) || text != kCaptureHeader)
    Fail(path, lineNo,
         std::string("not a capture (the first line is not \"") + kCaptureHeader + "\")");
  Capture capture;
  // Scope lines still owed to the latest frame: 2 after "frame 7 1000 16000 2", and 0 again before
  // the next frame. Above 0 it also proves that frames.back() exists.
  std::size_t scopesLeft = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    std::istringstream line(text);
    std::string kind;
    line >> kind;
    if (kind == "frame") {
      if (scopesLeft) Fail(path, lineNo, std::to_string(scopesLeft) + " scope line(s) missing");
      CaptureFrame f;
      if (!(line >> f.frame >> f.startUs >> f.durationUs >> scopesLeft))
        Fail(path, lineNo, "a frame line needs frame, start, duration and scope count");
      capture.frames.push_back(std::move(f));
    } else if (kind == "scope") {
      if (!scopesLeft) Fail(path, lineNo, "a scope line outside a frame's count");
      CaptureScope s;
      // get() eats just the one separator, so spaces that open a name survive and an empty name is
      // accepted.
      if (!(line >> s.depth >> s.startUs >> s.durationUs) || line.get() != ' ')
        Fail(path, lineNo, "a scope line needs depth, start, duration and name");
      std::getline(line, s.name);
      // As the writer has it: a name holds no line break (a lone carriage return here).
      std::replace(s.name.begin(), s.name.end(), '\r', ' ');
      capture.frames.back().scopes.push_back(std::move(s));
      --scopesLeft;
    } else {
      Fail(path, lineNo, "unknown record '" + kind + "'");
    }
  }
  // A file cut off inside its last frame meets no further frame line, so the count is checked once
  // more.
  if (scopesLeft) Fail(path, lineNo, std::to_string(scopesLeft) + " scope line(s) missing");
  return capture;
}

}  // namespace profiler
