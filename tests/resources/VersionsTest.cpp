/*
 * Checks how a JSON parameter list fills the static fields of Versions, how the download address
 * is put together from them, and how loaders and assets are given out and released. Those fields
 * outlive a test, so Facade resets them before and after each one. FacadeOnServer instead builds a
 * package, boots and runs a real update, then follows the reference count of its assets.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ResourceTestSupport.h"
#include "resources/JsonText.h"
#include "resources/ManifestAsset.h"
#include "resources/StepOperation.h"
#include "resources/UpdateVersions.h"
#include "resources/Versions.h"

namespace resourcestest {
namespace {

using nlohmann::json;
using resources::Versions;

class Facade : public ::testing::Test {
 protected:
  void SetUp() override { Versions::Reset(); }
  void TearDown() override { Versions::Reset(); }
};

TEST_F(Facade, CdnVersionGetsItsPrefixOnce) {
  // The prefix is added only where the text has none: "7" becomes "?v=7", while "a?v=7" stays
  // although the prefix is not at its start. An empty text stays empty instead of becoming a bare
  // "?v=".
  const struct {
    json value;
    std::string expected;
  } cases[] = {
      {"?v=7", "?v=7"}, {"7", "?v=7"}, {"", ""}, {7, "?v=7"}, {"a?v=7", "a?v=7"},
  };
  for (const auto& c : cases) {
    // A value other than the expected ones, so that the empty case shows the field being
    // overwritten and not skipped.
    Versions::CDNVersion = "old";
    Versions::ParseParameterList({{"CDNVersion", c.value}});
    EXPECT_EQ(Versions::CDNVersion, c.expected) << c.value.dump();
  }
}

TEST_F(Facade, DownloadUrlIsRebuiltFromTheCurrentFields) {
  Versions::ParseParameterList(json::object());
  EXPECT_EQ(Versions::DownloadUrl, "/Android//") << "unset fields give empty texts";
  Versions::ParseParameterList(
      {{"resUrl", "http://res.example"}, {"resourcesUrl", "res1"}, {"CDNVersion", 42}});
  EXPECT_EQ(Versions::DownloadUrl, "http://res.example/Android/res1/");
  EXPECT_EQ(Versions::GetDownloadURL("Font/simhei.zip"),
            "http://res.example/Android/res1/Font/simhei.zip?v=42");
  Versions::ParseParameterList({{"resourcesUrl", "res2"}});
  EXPECT_EQ(Versions::DownloadUrl, "http://res.example/Android/res2/") << "resUrl kept";
}

TEST_F(Facade, ValuesAreTakenInTheirTextForm) {
  const struct {
    json value;
    std::string text;
  } cases[] = {
      {12345, "12345"}, {-3, "-3"},       {1.5, "1.5"}, {42.0, "42"},
      {true, "True"},   {false, "False"}, {"x", "x"},
  };
  for (const auto& c : cases) {
    Versions::ParseParameterList({{"resUrl", c.value}});
    EXPECT_EQ(Versions::ResUrl, c.text) << c.value.dump();
  }
}

TEST_F(Facade, NullValueStopsWithAnErrorAndKeepsWhatWasSetBefore) {
  // The null sits in the last key, so the call throws after the other two fields are set and
  // before the address is rebuilt. Nothing is rolled back, and this marker text survives.
  Versions::DownloadUrl = "unchanged";
  EXPECT_THROW(Versions::ParseParameterList(
                   {{"resUrl", "http://a"}, {"CDNVersion", "3"}, {"resourcesUrl", nullptr}}),
               std::invalid_argument);
  EXPECT_EQ(Versions::ResUrl, "http://a");
  EXPECT_EQ(Versions::CDNVersion, "?v=3");
  EXPECT_EQ(Versions::DownloadUrl, "unchanged");
}

TEST_F(Facade, InitializeDataStartsANewLoaderEachCall) {
  int made = 0;
  Versions::FuncCreateData() = [&] {
    ++made;
    return std::make_shared<resources::StepOperation>([] { return std::string(); });
  };
  auto first = Versions::InitializeData();
  auto second = Versions::InitializeData();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(first->status, resources::OperationStatus::Processing);
  EXPECT_EQ(second->status, resources::OperationStatus::Processing);
  // The function holds a reference to the local made, so it is removed before that goes out of
  // scope.
  Versions::FuncCreateData() = nullptr;
}

class FacadeOnServer : public ResourceTest {};

TEST_F(FacadeOnServer, DisposeReleasesOncePerCallAndNothingAfterUnload) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  Versions::ServerResVersion = "1";
  auto update = Versions::UpdateAsync();
  ASSERT_TRUE(RunUntil([&] { return update->isDone(); }));
  ASSERT_EQ(update->status, resources::OperationStatus::Success) << update->error;
  auto assets = update->assets;
  assets->Retain();  // a second holder
  EXPECT_EQ(assets->Count, 2);
  // Each call gives back one reference, even on the same operation: 2, then 1, then 0.
  update->Dispose();
  EXPECT_EQ(assets->Count, 1);
  update->Dispose();
  EXPECT_EQ(assets->Count, 0);
  RunFrames(1);
  EXPECT_EQ(assets->status, resources::LoadableStatus::UnLoaded);
  update->Dispose();
  EXPECT_EQ(assets->Count, 0) << "no wrap below zero";
  EXPECT_FALSE(Logged("without a reference"));
}

}  // namespace
}  // namespace resourcestest
