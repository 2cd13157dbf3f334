/* Stands in for an interpreter's native library: exports the debug-hook entry point with the
   interpreter's C debug record, fills a record and calls the hook once, as the interpreter
   would on an event. */

#include "debug/window/NativeLuaDebug.h"

typedef void (*lua_Hook)(void* L, struct NativeLuaDebug* ar);

int lua_sethook(void* L, lua_Hook hook, int mask, int count) {
  struct NativeLuaDebug ar = {0};
  ar.event = mask;
  ar.name = "update";
  ar.currentline = count;
  ar.linedefined = 10;
  ar.lastlinedefined = 20;
  ar.nups = 3;
  ar.nparams = 2;
  ar.isvararg = 'v';
  ar.istailcall = 't';
  ar.short_src[0] = 'm';
  ar.short_src[1] = 'a';
  ar.short_src[2] = 'i';
  ar.short_src[3] = 'n';
  ar.i_ci = L;
  if (hook) hook(L, &ar);
  return mask + count;
}
