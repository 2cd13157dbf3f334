// The profiler's capture file as the debug window reads it back; an accepted capture written
// again by the profiler's own line writers must read back the same.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "platform/profiler/Capture.h"

namespace {

bool SameCapture(const profiler::Capture& a, const profiler::Capture& b) {
  // Sizes are compared before the loops, here and for each frame's scopes, because both sides are
  // indexed together and b could be shorter.
  if (a.frames.size() != b.frames.size()) return false;
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    const profiler::CaptureFrame &f = a.frames[i], &g = b.frames[i];
    if (f.frame != g.frame || f.startUs != g.startUs || f.durationUs != g.durationUs ||
        f.scopes.size() != g.scopes.size())
      return false;
    for (std::size_t k = 0; k < f.scopes.size(); ++k) {
      const profiler::CaptureScope &s = f.scopes[k], &t = g.scopes[k];
      if (s.name != t.name || s.depth != t.depth || s.startUs != t.startUs ||
          s.durationUs != t.durationUs)
        return false;
    }
  }
  return true;
}

void Write(const profiler::Capture& capture, std::FILE* out) {
  std::fprintf(out, "%s\n", profiler::kCaptureHeader);
  for (const profiler::CaptureFrame& f : capture.frames) {
    // The frame line carries the number of scope lines that follow it, so count and order must
    // stay in step.
    profiler::WriteFrameLine(out, f.frame, f.startUs, f.durationUs, f.scopes.size());
    for (const profiler::CaptureScope& s : f.scopes)
      profiler::WriteScopeLine(out, s.depth, s.startUs, s.durationUs, s.name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile input("capture"), again("capture-again");
  const std::string& path = input.Write(fuzz::Text(data, size));
  profiler::Capture capture;
  try {
    // Only CaptureError counts as a refusal; another exception leaves the function and ends the
    // run as a failure.
    capture = profiler::ReadCapture(path);
  } catch (const profiler::CaptureError& e) {
    fuzz::Require(std::string(e.what()).find(path) != std::string::npos,
                  "a refused capture names its file");
    return 0;
  }
  // fdopen with "w" does not truncate, so the previous run's capture is cleared first; a shorter
  // one would otherwise be followed by old lines.
  again.Write({});
  // fclose closes the descriptor under its stream, so the stream gets a duplicate and the file's
  // own descriptor stays open for the next run.
  std::FILE* out = fdopen(dup(again.fd()), "w");
  fuzz::Require(out != nullptr, "capture writer");
  Write(capture, out);
  // Closing flushes the buffered lines, which must reach the file before it is read back by path.
  std::fclose(out);
  profiler::Capture back;
  try {
    back = profiler::ReadCapture(again.Path());
  } catch (const profiler::CaptureError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Require(false, "a written capture reads back");
  }
  fuzz::Require(SameCapture(capture, back), "capture round trip");
  return 0;
}
