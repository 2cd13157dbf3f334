// Linked into every program of the sanitizer build; ASAN_OPTIONS still overrides each key.
//
// The leak checker finds the blocks of a library's dynamic thread-local storage (a library
// loaded at run time, the GL driver's among them) by a guess that fits old C libraries only:
// where a block happens to start 16 bytes past a page boundary, it reads a made-up header and
// scans whatever range that gives, and its tracer crashes. Without the hook the blocks are
// still scanned, as heap blocks reachable from each thread's vector of them.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
