#include "platform/profiler/Profiler.h"

#include <malloc.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Stats.h"
#include "platform/profiler/Capture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator figures (GCC ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
extern "C" void __sanitizer_purge_allocator();
#endif

namespace profiler {
namespace {

// Scopes nest at most this deep in a capture; deeper ones are counted, not recorded.
constexpr int kMaxDepth = 64;
// Room made when a capture opens, so that a usual frame records without allocating.
constexpr std::size_t kReservedScopes = 1024;
constexpr std::size_t kReservedNameBytes = 32 * 1024;

std::int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Scope {
  std::size_t nameOffset, nameLength;  // into Frame::names
  int depth;
  std::int64_t startUs;
  std::int64_t durationUs;  // -1 while open
};

struct State {
  bool enabled = false;
  bool binaryLog = false;
  std::string logFile;

  // The open capture file (see Capture.h) and the frame being recorded.
  std::FILE* file = nullptr;
  std::string openPath;
  bool recording = false;  // file open and profiler enabled
  int pollHook = 0;
  long frame = 0;
  std::int64_t frameStartUs = 0;
  std::vector<Scope> scopes;
  std::string names;
  std::size_t stack[kMaxDepth];
  int depth = 0;
  int overflow = 0;  // scopes begun past kMaxDepth and not yet ended
};

State& S() {
  static State* state = new State();  // never freed: a capture may be closing at exit
  return *state;
}

void BeginFrameRecord(State& s) {
  s.frame = engine::Time::frameCount();
  s.frameStartUs = NowUs();
  s.scopes.clear();
  s.names.clear();
  s.depth = 0;
  s.overflow = 0;
}

// Writes the frame being recorded; open scopes are cut at the frame's end.
void WriteFrameRecord(State& s) {
  if (!s.file) return;
  const std::int64_t end = NowUs();
  WriteFrameLine(s.file, s.frame, s.frameStartUs, end - s.frameStartUs, s.scopes.size());
  for (Scope& scope : s.scopes) {
    if (scope.durationUs < 0) scope.durationUs = end - scope.startUs;
    WriteScopeLine(s.file, scope.depth, scope.startUs, scope.durationUs,
                   std::string_view(s.names).substr(scope.nameOffset, scope.nameLength));
  }
  std::fflush(s.file);  // a crash later loses no finished frame
}

void CloseCapture(State& s) {
  if (!s.file) return;
  if (!s.scopes.empty()) WriteFrameRecord(s);
  if (std::fclose(s.file) != 0)
    engine::EngineLog::Error("Profiler: writing the capture " + s.openPath +
                             " failed: " + std::strerror(errno));
  s.file = nullptr;
  s.openPath.clear();
  engine::FrameLoop::RemovePollHook(s.pollHook);
  s.pollHook = 0;
}

// Opens `path` for appending frames: a new or empty file gets the header, a capture goes on, any
// other content is not touched.
bool OpenCapture(State& s, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a+");
  if (!f) {
    engine::EngineLog::Error("Profiler: cannot open the capture file " + path + ": " +
                             std::strerror(errno));
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  if (std::ftell(f) == 0) {
    std::fprintf(f, "%s\n", kCaptureHeader);
  } else {
    char first[64] = {};
    std::rewind(f);
    if (!std::fgets(first, sizeof first, f) ||
        std::string(first) != std::string(kCaptureHeader) + "\n") {
      std::fclose(f);
      engine::EngineLog::Error("Profiler: " + path +
                               " holds something else than a capture; "
                               "it is left as it is and nothing is captured");
      return false;
    }
  }
  s.file = f;
  s.openPath = path;
  s.scopes.reserve(kReservedScopes);
  s.names.reserve(kReservedNameBytes);
  BeginFrameRecord(s);
  // The hook goes with the frame loop's hooks when the world is reset; add it anew each time.
  engine::FrameLoop::RemovePollHook(s.pollHook);
  s.pollHook = engine::FrameLoop::AddPollHook([] { Profiler::EndFrame(); });
  return true;
}

// Follows the switches: a capture is open while the binary log is on and names a file; it
// records while the profiler is enabled too.
void Sync(State& s) {
  const bool want = s.binaryLog && !s.logFile.empty();
  if (s.file && (!want || s.openPath != s.logFile)) CloseCapture(s);
  if (want && !s.file && !OpenCapture(s, s.logFile)) s.binaryLog = false;
  s.recording = s.file && s.enabled;
}

struct mallinfo2 Heap() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator serves malloc there, and glibc's figures stay at zero.
  struct mallinfo2 h {};
  h.uordblks = __sanitizer_get_current_allocated_bytes();
  h.arena = __sanitizer_get_heap_size();
  return h;
#else
  return ::mallinfo2();
#endif
}

}  // namespace

bool Profiler::supported() {
  return true;
}

bool Profiler::enabled() {
  return S().enabled;
}

void Profiler::SetEnabled(bool on) {
  S().enabled = on;
  Sync(S());
}

bool Profiler::captureOn() {
  return S().binaryLog;
}

void Profiler::SetCaptureOn(bool on) {
  S().binaryLog = on;
  Sync(S());
}

const std::string& Profiler::captureFile() {
  return S().logFile;
}

void Profiler::SetCaptureFile(std::string path) {
  S().logFile = std::move(path);
  Sync(S());
}

void Profiler::BeginScope(const char* name) {
  State& s = S();
  if (!s.recording) return;
  if (s.depth == kMaxDepth) {
    ++s.overflow;
    return;
  }
  const std::size_t length = name ? std::strlen(name) : 0;
  s.stack[s.depth] = s.scopes.size();
  s.scopes.push_back({s.names.size(), length, s.depth, NowUs(), -1});
  s.names.append(name ? name : "", length);
  ++s.depth;
}

void Profiler::EndScope() {
  State& s = S();
  if (!s.recording) return;
  if (s.overflow) {
    --s.overflow;
    return;
  }
  if (s.depth == 0) return;  // nothing open in this capture
  Scope& scope = s.scopes[s.stack[--s.depth]];
  scope.durationUs = NowUs() - scope.startUs;
}

void Profiler::EndFrame() {
  State& s = S();
  if (!s.file) return;
  if (s.recording || !s.scopes.empty()) WriteFrameRecord(s);
  BeginFrameRecord(s);
}

std::int64_t Profiler::heapUsedBytes() {
  const auto h = Heap();
  return static_cast<std::int64_t>(h.uordblks + h.hblkhd);
}

std::int64_t Profiler::heapReservedBytes() {
  const auto h = Heap();
  return static_cast<std::int64_t>(h.arena + h.hblkhd);
}

std::int64_t Profiler::usedHeapBytes() {
  return heapUsedBytes();
}

std::int64_t Profiler::allocatedBytes() {
  const std::int64_t gpu = gfx::Stats::LiveGpuMemory().total();
  return heapUsedBytes() + gpu;
}

std::int64_t Profiler::reservedBytes() {
  const std::int64_t gpu = gfx::Stats::LiveGpuMemory().total();
  return heapReservedBytes() + gpu;
}

std::int64_t Profiler::unusedReservedBytes() {
  // Reserved minus allocated from one reading; the graphics bytes are in both.
  const auto h = Heap();
  return static_cast<std::int64_t>(h.arena) - static_cast<std::int64_t>(h.uordblks);
}

std::int64_t Profiler::tempAllocatorBytes() {
  return 0;
}

std::int64_t Profiler::ObjectBytes(const engine::Object* object) {
  return object ? static_cast<std::int64_t>(object->RuntimeMemoryBytes()) : 0;
}

void Profiler::ReleaseFreeHeap() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();  // freed blocks wait in its quarantine until then
#else
  ::malloc_trim(0);
#endif
}

}  // namespace profiler
