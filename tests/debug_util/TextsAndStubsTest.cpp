/*
 * Checks the debug window's text helpers for sizes, times and interpreter records, and its call
 * into an interpreter library found at run time. The hook tests depend on whether lua_sethook can
 * be found in the process, so the one that loads a library does so in a child process and reports
 * back through stderr and the exit code.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "debug/window/DebugToolUtil.h"

namespace {
using RJFramework::DebugToolUtil;
using RJFramework::lua_Debug;

TEST(SizeString, UnitFollowsTheMagnitudeAndTheSignStays) {
  struct Case {
    std::int64_t size;
    const char* text;
  };
  // The unit is chosen before rounding: 1048575 is below 1 MB, so it is divided by 1024 and
  // 1023.999 prints as 1024.00 KB. TB is the last unit, so the smallest value gives -2^63 / 2^40 =
  // -8388608.
  const Case cases[] = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {-1023, "-1023 Bytes"},
      {1024, "1.00 KB"},
      {-2048, "-2.00 KB"},
      {1536, "1.50 KB"},
      {1152, "1.13 KB"},  // 1.125: a half goes away from zero
      {-1152, "-1.13 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {-3LL * 1048576, "-3.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627775LL, "1024.00 GB"},
      {1099511627776LL, "1.00 TB"},
      {5LL * 1099511627776LL * 1024, "5120.00 TB"},
      {std::numeric_limits<std::int64_t>::min(), "-8388608.00 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(DebugToolUtil::GetSizeString(c.size), c.text) << c.size;
}

TEST(SizeString, AbsAndMegabytes) {
  EXPECT_EQ(DebugToolUtil::Abs(-2048), 2048);
  EXPECT_EQ(DebugToolUtil::Abs(7), 7);
  // 2^63 does not fit in 64 signed bits, so the result stops at the largest value.
  EXPECT_EQ(DebugToolUtil::Abs(std::numeric_limits<std::int64_t>::min()),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_FLOAT_EQ(DebugToolUtil::ToMB(3 * 1048576), 3.0f);
  EXPECT_FLOAT_EQ(DebugToolUtil::ToMB(-524288), -0.5f);
}

TEST(TimeText, MillisecondsWithTwoDecimals) {
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(0.0f), "0.00");
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(0.0123f), "12.30");
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(0.016666f), "16.67");
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(1.5), "1500.00");
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(-0.001), "-1.00");
  // Seconds go in: 0.0001234567 s is 0.1234567 ms, cut to two decimals by rounding.
  EXPECT_EQ(DebugToolUtil::GetTimeTextMS(0.0001234567), "0.12");
}

TEST(Interpreter, DebugRecordText) {
  lua_Debug ar{};
  ar.event = 2;
  ar.currentline = 42;
  ar.linedefined = 40;
  ar.lastlinedefined = 50;
  ar.nups = 255;
  ar.nparams = 3;
  ar.isvararg = 'a';
  ar.istailcall = 'b';
  EXPECT_EQ(ar.ToString(), "2|42|40|50|255|3|a|b");
  ar.isvararg = 1;  // the characters as they are, not their codes
  ar.istailcall = 0;
  // The zero byte is added as a char, since a string built from a literal would stop at it.
  EXPECT_EQ(ar.ToString(), std::string("2|42|40|50|255|3|\x01|") + '\0');
}

// Calls to the stand-in interpreter's hook land here.
lua_Debug g_seen;
void* g_seenState = nullptr;
void RecordHook(void* L, lua_Debug* ar) {
  g_seenState = L;
  // Copied because the caller's record is a local variable, gone once lua_sethook returns.
  g_seen = *ar;
}

class SetHook : public ::testing::Test {
 protected:
  void SetUp() override { DebugToolUtil::ResetForTests(); }
  void TearDown() override { DebugToolUtil::ResetForTests(); }
};

TEST_F(SetHook, NoLoadedInterpreterFailsNamingTheSymbol) {
  ASSERT_EQ(dlsym(RTLD_DEFAULT, "lua_sethook"), nullptr) << "an interpreter is already loaded";
  // The second attempt shows that a failed look-up fails the same way again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      DebugToolUtil::lua_sethook(nullptr, RecordHook, DebugToolUtil::LUA_MASKCALL, 0);
      FAIL() << "no interpreter, yet lua_sethook returned";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("\"lua_sethook\""), std::string::npos) << e.what();
    }
  }
}

// Runs in a child process: a library found through a process-wide symbol look-up stays loaded
// for good, and the other tests need a process without an interpreter.
[[noreturn]] void CallHookOfLoadedInterpreter() {
  // RTLD_GLOBAL puts the library's symbols where a process-wide look-up finds them.
  if (!dlopen(FAKE_INTERPRETER_LIBRARY, RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    std::exit(1);
  }
  int state = 0;
  const int mask = DebugToolUtil::LUA_MASKCALL | DebugToolUtil::LUA_MASKRET |
                   DebugToolUtil::LUA_MASKLINE | DebugToolUtil::LUA_MASKCOUNT;
  // The library returns mask + count: the four mask bits make 15, and 15 + 100 = 115.
  const int result = DebugToolUtil::lua_sethook(&state, RecordHook, mask, 100);
  // The record the C side filled, read back field for field.
  std::fprintf(stderr, "result=%d state=%s name=%s record=%s src=%s ci=%s\n", result,
               g_seenState == &state ? "same" : "other", g_seen.name ? g_seen.name : "(null)",
               g_seen.ToString().c_str(), g_seen.short_src,
               g_seen.i_ci == &state ? "same" : "other");
  std::exit(0);
}

TEST_F(SetHook, CallsTheLoadedInterpretersEntryPoint) {
  // The threadsafe style starts the test program afresh for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The text is a regular expression matched against stderr, so the bars of the record are
  // escaped.
  EXPECT_EXIT(CallHookOfLoadedInterpreter(), ::testing::ExitedWithCode(0),
              "result=115 state=same name=update record=15\\|100\\|10\\|20\\|3\\|2\\|v\\|t "
              "src=main ci=same");
}

}  // namespace
