/* The embedded interpreter's C debug record, as its debug interface declares it (with a
   printable source of 120 characters). Plain C, so that a C library can share it; the C++
   mirror is RJFramework::lua_Debug, checked against this one field for field. */
#ifndef RJFRAMEWORK_NATIVE_LUA_DEBUG_H
#define RJFRAMEWORK_NATIVE_LUA_DEBUG_H

#define NATIVE_LUA_IDSIZE 120

struct NativeLuaDebug {
  int event;
  const char* name;
  const char* namewhat;
  const char* what;
  const char* source;
  int currentline;
  int linedefined;
  int lastlinedefined;
  unsigned char nups;
  unsigned char nparams;
  char isvararg;
  char istailcall;
  char short_src[NATIVE_LUA_IDSIZE];
  struct CallInfo* i_ci;
};

#endif
