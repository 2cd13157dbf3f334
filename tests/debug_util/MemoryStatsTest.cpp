#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "debug/window/DebugToolUtil.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/android/SystemServices.h"
#include "platform/engine/FrameLoop.h"
#include "support/WorldTest.h"

namespace {
using android::Bridge;
using android::BridgeError;
using android::ChannelSdkSimulator;
using android::ObjectHandle;
using android::Value;
using android::Values;
using RJFramework::DebugToolUtil;

// A platform object whose answers are the test's inputs: method name -> answer (or a throw).
class Scripted : public android::PlatformObject {
 public:
  using Answer = std::function<Value(const Values&)>;
  std::map<std::string, Answer> methods;
  std::map<std::string, Value> fields;
  std::map<std::string, int> calls;

  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) override {
    ++calls[method];
    auto it = methods.find(method);
    if (it == methods.end()) throw BridgeError("scripted: no method " + method);
    return it->second(args);
  }
  Value Get(const std::string& field) override {
    auto it = fields.find(field);
    if (it == fields.end()) throw BridgeError("scripted: no field " + field);
    return it->second;
  }
};

Scripted::Answer Returns(Value v) {
  return [v](const Values&) { return v; };
}
Scripted::Answer Fails(std::string why) {
  return [why](const Values&) -> Value { throw BridgeError(why); };
}

// Pss in kB from this process's own rollup, read the way a developer would.
long long PssOfSelf() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pss:", 0) == 0) return std::stoll(line.substr(4));
  return -1;
}

// A fresh world on a clock of quarter seconds (exact in float), a bridge with nothing
// registered, and DebugToolUtil as at process start.
class MemoryStats : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    engine::FrameLoop::UseFixedStep(0.25);
    Bridge::Reset();
    DebugToolUtil::ResetForTests();
  }
  void TearDown() override {
    DebugToolUtil::ResetForTests();
    Bridge::Reset();
    WorldTest::TearDown();
  }

  // Activity -> application -> service -> record -> map, each step scripted.
  void ScriptBridge(std::vector<std::pair<std::string, std::string>> entries) {
    sdk = ChannelSdkSimulator::Install({});
    app = std::make_shared<Scripted>();
    service = std::make_shared<Scripted>();
    record = std::make_shared<Scripted>();
    sdk->ScriptResult(ChannelSdkSimulator::kGetApplication, ObjectHandle(app));
    app->methods["getSystemService"] = [this](const Values& args) -> Value {
      if (args.size() != 1 || android::ValueAs<std::string>(args[0]) != "activity")
        throw BridgeError("scripted: wrong service");
      return ObjectHandle(service);
    };
    service->methods["getProcessMemoryInfo"] = [this](const Values& args) -> Value {
      pidsAsked.push_back(android::ValueAs<android::IntArray>(args.at(0)));
      return android::ObjectArray{record};
    };
    record->methods["getMemoryStats"] =
        Returns(ObjectHandle(std::make_shared<android::StringMap>(std::move(entries))));
  }
  int Queries() { return service ? service->calls["getProcessMemoryInfo"] : 0; }

  std::shared_ptr<ChannelSdkSimulator> sdk;
  std::shared_ptr<Scripted> app, service, record;
  std::vector<android::IntArray> pidsAsked;
};

std::vector<std::pair<std::string, std::string>> Entries(const RJFramework::StringDictionary& d) {
  return {d.begin(), d.end()};
}

TEST_F(MemoryStats, RefreshedAtMostOnceASecondInThePlatformsOrder) {
  const std::vector<std::pair<std::string, std::string>> platform = {
      {"summary.total-pss", "2048"}, {"summary.graphics", "512"}, {"summary.code", "n/a"}};
  ScriptBridge(platform);
  engine::FrameLoop::RunFrame();

  const auto& first = DebugToolUtil::memoryStats();
  EXPECT_EQ(Entries(first), platform);
  EXPECT_EQ(Queries(), 1);
  EXPECT_EQ(&DebugToolUtil::memoryStats(), &first) << "the same dictionary";
  EXPECT_EQ(Queries(), 1) << "a second read in the same frame";

  engine::FrameLoop::RunFrames(4);  // 1.0 s later: still within the interval
  DebugToolUtil::memoryStats();
  EXPECT_EQ(Queries(), 1);

  engine::FrameLoop::RunFrames(2);  // 1.5 s after the first read
  const auto& later = DebugToolUtil::memoryStats();
  EXPECT_EQ(Queries(), 2);
  EXPECT_EQ(&later, &first) << "cleared and refilled, not replaced";
  EXPECT_EQ(Entries(later), platform);

  // The id and the service were asked once and kept.
  EXPECT_EQ(app->calls["getSystemService"], 1);
  ASSERT_EQ(pidsAsked.size(), 2u);
  EXPECT_EQ(pidsAsked[0], android::IntArray{static_cast<int>(::getpid())});
  ASSERT_NE(first.Find("summary.total-pss"), nullptr);
  EXPECT_EQ(*first.Find("summary.total-pss"), "2048");
}

TEST_F(MemoryStats, AFailingBridgeKeepsWhatWasAddedAndIsNotAskedAgainWithinTheInterval) {
  ScriptBridge({});
  // The map hands over two entries, then the platform side fails.
  record->methods["getMemoryStats"] = Returns(ObjectHandle([] {
    auto map = std::make_shared<Scripted>();
    map->methods["forEach"] = [](const Values& args) -> Value {
      auto consumer = android::ValueAs<ObjectHandle>(args.at(0));
      consumer->Call("accept", {std::string("summary.total-pss"), std::string("100")});
      consumer->Call("accept", {std::string("summary.java-heap"), std::string("40")});
      throw BridgeError("scripted: the platform failed");
    };
    return map;
  }()));
  const auto& stats = DebugToolUtil::memoryStats();
  EXPECT_EQ(Entries(stats), (std::vector<std::pair<std::string, std::string>>{
                                {"summary.total-pss", "100"}, {"summary.java-heap", "40"}}));

  // Now every query fails: the dictionary is emptied at the next refresh, and the failing
  // query is not repeated within the interval.
  service->methods["getProcessMemoryInfo"] = Fails("scripted: service died");
  engine::FrameLoop::RunFrames(6);
  EXPECT_TRUE(DebugToolUtil::memoryStats().empty());
  const int asked = Queries();
  engine::FrameLoop::RunFrame();
  EXPECT_TRUE(DebugToolUtil::memoryStats().empty());
  EXPECT_EQ(Queries(), asked);
}

TEST_F(MemoryStats, WithoutABridgeEmptyAndZero) {
  EXPECT_TRUE(DebugToolUtil::memoryStats().empty());
  EXPECT_EQ(DebugToolUtil::GetMemory("dalvikPss"), 0.0f);
  EXPECT_EQ(DebugToolUtil::CallMemory("getTotalPss"), 0.0f);
  EXPECT_THROW(DebugToolUtil::systemService(), BridgeError);
  EXPECT_THROW(DebugToolUtil::GetProcessMemoryInfo(), BridgeError);
  // An activity without an application fails clearly too.
  Bridge::SetCurrentActivity(nullptr);
  EXPECT_THROW(DebugToolUtil::systemService(), BridgeError);
  EXPECT_TRUE(DebugToolUtil::memoryStats().empty());
}

TEST_F(MemoryStats, ServiceFailuresReachTheCallerAndAreTriedAgain) {
  ScriptBridge({});
  sdk->ScriptFailure(ChannelSdkSimulator::kGetApplication, "not attached");
  EXPECT_THROW(DebugToolUtil::systemService(), BridgeError);
  sdk->ScriptResult(ChannelSdkSimulator::kGetApplication, ObjectHandle(app));
  EXPECT_EQ(DebugToolUtil::systemService(), ObjectHandle(service));
  EXPECT_EQ(DebugToolUtil::systemService(), ObjectHandle(service));
  EXPECT_EQ(app->calls["getSystemService"], 1);
  // Handles of the failed walk are not kept: only the test and the stored service hold them.
  EXPECT_EQ(app.use_count(), 2) << "the simulator's script and the test";

  service->methods["getProcessMemoryInfo"] = Returns(android::ObjectArray{});
  EXPECT_THROW(DebugToolUtil::GetProcessMemoryInfo(), BridgeError);
}

TEST_F(MemoryStats, RecordFieldsAndMethodsInMegabytes) {
  ScriptBridge({});
  record->fields["dalvikPss"] = Value(3072);
  record->fields["label"] = Value(std::string("x"));
  record->methods["getTotalPss"] = Returns(Value(5120LL));
  record->methods["getBroken"] = Fails("scripted");
  struct Case {
    const char* name;
    float (*read)(const std::string&);
    const char* member;
    float expected;
  };
  const Case cases[] = {
      {"integer field", DebugToolUtil::GetMemory, "dalvikPss", 3.0f},
      {"text field", DebugToolUtil::GetMemory, "label", 0.0f},
      {"missing field", DebugToolUtil::GetMemory, "nativePss", 0.0f},
      {"integer method", DebugToolUtil::CallMemory, "getTotalPss", 5.0f},
      {"failing method", DebugToolUtil::CallMemory, "getBroken", 0.0f},
      {"missing method", DebugToolUtil::CallMemory, "getNothing", 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.read(c.member), c.expected) << c.name;
}

TEST_F(MemoryStats, AFailedReadLogsItsReasonOnceWhileItFailsSo) {
  ScriptBridge({});
  record->methods["getBroken"] = Fails("scripted: the record broke");
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(DebugToolUtil::GetMemory("nativePss"), 0.0f);
    EXPECT_EQ(DebugToolUtil::CallMemory("getBroken"), 0.0f);
  }
  EXPECT_EQ(capture_.Count("memory field \"nativePss\" cannot be read (scripted: no field "
                           "nativePss); it shows as 0"),
            1)
      << capture_.Dump();
  EXPECT_EQ(capture_.Count("memory method \"getBroken\" cannot be called (scripted: the record "
                           "broke); it shows as 0"),
            1)
      << capture_.Dump();

  // Another reason is news: it is logged, once too.
  service->methods["getProcessMemoryInfo"] = Fails("scripted: service died");
  DebugToolUtil::GetMemory("nativePss");
  DebugToolUtil::GetMemory("nativePss");
  EXPECT_EQ(capture_.Count("\"nativePss\" cannot be read (scripted: service died)"), 1)
      << capture_.Dump();
  EXPECT_TRUE(DebugToolUtil::memoryStats().empty());
  EXPECT_EQ(capture_.Count("memory stats cannot be read (scripted: service died)"), 1)
      << capture_.Dump();
}

TEST_F(MemoryStats, ProcessIdIsAskedOnceFromThePlatformClass) {
  int asked = 0;
  Bridge::RegisterClass("android.os.Process", {},
                        {{"myPid", [&](const Values&) -> Value { return ++asked, 4321; }}});
  EXPECT_EQ(DebugToolUtil::processID(), std::vector<int>{4321});
  EXPECT_EQ(DebugToolUtil::processID(), std::vector<int>{4321});
  EXPECT_EQ(asked, 1);
  // Without a registered class the built-in one answers with this process's id.
  Bridge::Reset();
  DebugToolUtil::ResetForTests();
  EXPECT_EQ(DebugToolUtil::processID(), std::vector<int>{static_cast<int>(::getpid())});
}

// Pss moves when other processes map or unmap the pages we share, so a reading through the
// stand-in (kB) is bracketed by two of our own, tried again while the two disagree. Expects it
// within the bracket.
void ExpectPssBetweenOurReadings(const char* what, const std::function<double()>& read) {
  constexpr long long kSlackKb = 512;
  long long before = 0, after = 0;
  double shown = -1;
  for (int attempt = 0; attempt < 20; ++attempt) {
    before = PssOfSelf();
    shown = read();
    after = PssOfSelf();
    if (std::llabs(after - before) <= kSlackKb) break;
  }
  ASSERT_GT(before, 0) << what;
  // Under a loaded machine other processes map and unmap our libraries between two reads, so
  // the bracket widens by a twentieth of the figure: still far narrower than Rss or a constant.
  const long long slack = std::max(kSlackKb, before / 20);
  EXPECT_GE(shown, std::min(before, after) - slack) << what;
  EXPECT_LE(shown, std::max(before, after) + slack) << what;
}

// The stand-in's own answers: this process's real figures from Linux.
TEST_F(MemoryStats, RealFiguresOfThisProcessThroughTheStandIn) {
  ChannelSdkSimulator::Install({});
  ExpectPssBetweenOurReadings("summary.total-pss", [] {
    DebugToolUtil::ResetForTests();  // a fresh query each time
    const std::string* text = DebugToolUtil::memoryStats().Find("summary.total-pss");
    return text ? std::stod(*text) : -1.0;
  });
  ExpectPssBetweenOurReadings("getTotalPss",
                              [] { return DebugToolUtil::CallMemory("getTotalPss") * 1024.0; });
  EXPECT_EQ(DebugToolUtil::GetMemory("dalvikPss"), 0.0f) << "no honest source on Linux";

  // Documented keys only, each a whole number of kB, total-pss first.
  const auto& stats = DebugToolUtil::memoryStats();
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats.begin()->first, "summary.total-pss");
  for (const auto& [key, value] : stats) {
    EXPECT_EQ(key.rfind("summary.", 0), 0u) << key;
    EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << key << "=" << value;
  }
  EXPECT_TRUE(stats.ContainsKey("summary.private-dirty"));
  EXPECT_TRUE(stats.ContainsKey("summary.peak-rss"));
}

TEST_F(MemoryStats, StandInAnswersOnlyForThisProcess) {
  ChannelSdkSimulator::Install({});
  auto service = DebugToolUtil::systemService();
  const int self = static_cast<int>(::getpid());
  auto records =
      service->Call<android::ObjectArray>("getProcessMemoryInfo", {android::IntArray{self}});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_GT(records[0]->Call<int>("getTotalPss"), 0);
  try {
    service->Call("getProcessMemoryInfo", {android::IntArray{self, 1}});
    FAIL() << "another process's figures were read";
  } catch (const BridgeError& e) {
    EXPECT_NE(std::string(e.what()).find("only for this process"), std::string::npos) << e.what();
  }
  auto app = android::Application::Instance();
  EXPECT_THROW(app->Call("getSystemService", {std::string("location")}), BridgeError);
}

TEST_F(MemoryStats, ForEachTakesOnlyABiConsumer) {
  android::StringMap map({{"a", "1"}, {"b", "2"}});
  std::vector<std::string> seen;
  auto proxy = std::make_shared<DebugToolUtil::BiConsumerProxy<std::string, std::string>>(
      [&](std::string k, std::string v) { seen.push_back(k + "=" + v); });
  map.Call("forEach", {ObjectHandle(proxy)});
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_THROW(map.Call("forEach", {ObjectHandle(std::make_shared<Scripted>())}), BridgeError);

  // A proxy without a callback accepts and does nothing; an unknown method fails.
  DebugToolUtil::BiConsumerProxy<std::string, std::string> silent;
  EXPECT_NO_THROW(silent.Call("accept", {std::string("k"), std::string("v")}));
  EXPECT_THROW(silent.Call("andThen", {}), BridgeError);
}

}  // namespace
