#pragma once

// The engine's profiler figures, from honest sources of this process. Each figure says where it
// comes from; none is invented. The shell has no managed heap: the figures the debug window
// labels "Mono" are those of the C heap, which is where this process's own objects live.

#include <cstdint>
#include <string>

namespace engine {
class Object;
}

namespace profiler {

class Profiler {
 public:
  // Supported: scope capture to a file is available (always, on this platform).
  static bool supported();
  static bool enabled();
  static void SetEnabled(bool on);

  // File capture of the frame's profiling scopes (format and reader: Capture.h). A capture is
  // open while the binary log is on and captureFile names a file; it records while the profiler is
  // enabled too. A file that cannot be opened, or holds something else, is logged and turns the
  // binary log off. While open, a poll hook of the frame loop ends each frame's record.
  static bool captureOn();
  static void SetCaptureOn(bool on);
  static const std::string& captureFile();
  static void SetCaptureFile(std::string path);

  // Named scopes; recorded only while enabled and capturing. Cheap when off.
  static void BeginScope(const char* name);
  static void EndScope();
  // Ends the frame's capture record (the capture's poll hook calls it once a frame).
  static void EndFrame();

  // C heap in use (mallinfo2: bytes in allocated chunks, arena and mmapped).
  static std::int64_t heapUsedBytes();
  // C heap reserved from the system (mallinfo2: arena + mmapped bytes).
  static std::int64_t heapReservedBytes();
  // Same source as heapUsedBytes (the profiler's "used heap").
  static std::int64_t usedHeapBytes();
  // Engine allocations: the C heap in use plus the graphics layer's live texture, buffer and
  // render-target bytes.
  static std::int64_t allocatedBytes();
  // The C heap reserved plus the same graphics bytes.
  static std::int64_t reservedBytes();
  static std::int64_t unusedReservedBytes();
  // The shell has no temporary allocator of its own: 0.
  static std::int64_t tempAllocatorBytes();
  // Run-time bytes of one engine object (Object::RuntimeMemoryBytes).
  static std::int64_t ObjectBytes(const engine::Object* object);

  // Gives freed C heap back to the system (malloc_trim).
  static void ReleaseFreeHeap();
};

}  // namespace profiler
