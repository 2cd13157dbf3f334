#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Signing.h"
#include "core/WorldTest.h"
#include "host/CSHotMain.h"
#include "host/CSHotStart.h"
#include "platform/modules/ModuleLoader.h"

namespace {
using modtest::Bytes;
using modtest::ReadFile;
using modules::ModuleLoader;

class Loader : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ModuleLoader::Reset();
    ASSERT_TRUE(ModuleLoader::SetPublicKey(key.PublicHex()));
    good = ReadFile(TEST_MODULE_GOOD);
  }
  void TearDown() override {
    ModuleLoader::Reset();
    WorldTest::TearDown();
  }
  std::shared_ptr<modules::Module> Load(const Bytes& bytes, const std::string& name = "Test",
                                        std::string* error = nullptr) {
    return ModuleLoader::LoadModule(name, bytes, error);
  }
  modtest::SigningKey key;
  Bytes good;
};

TEST_F(Loader, ASignedModuleLoadsAndItsFunctionsBindByName) {
  auto module = Load(key.Sign(good), "ScriptableObject/StartData");
  ASSERT_NE(module, nullptr);
  const modules::Type* type = module->GetType("HotStart");
  ASSERT_NE(type, nullptr);
  const modules::Method* init = type->GetMethod("InIt");
  ASSERT_NE(init, nullptr);
  auto* fn = init->As<void()>();
  ASSERT_NE(fn, nullptr);
  fn();
  EXPECT_TRUE(Logged("test module good: InIt"));

  auto* add = type->GetMethod("Add")->As<int(int, int)>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(type->GetMethod("Add")->As<void()>(), nullptr);  // bound only as written
  EXPECT_EQ(type->GetMethod("Missing"), nullptr);
  EXPECT_EQ(module->GetType("NoSuchType"), nullptr);
  EXPECT_EQ(ModuleLoader::Find("ScriptableObject/StartData"), module);
  EXPECT_EQ(ModuleLoader::Find("Other"), nullptr);
}

TEST_F(Loader, BadOrMissingSignaturesAreRefused) {
  modtest::SigningKey otherKey;
  Bytes signedGood = key.Sign(good);
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    const char* expectedError;
  };
  const Case cases[] = {
      {"unsigned shared object", [&] { return good; }, "not signed"},
      {"empty", [] { return Bytes{}; }, "not signed"},
      {"only a trailer",
       [] {
         auto m = ModuleLoader::kTrailerMagic;
         return Bytes(m.begin(), m.end());
       },
       "not signed"},
      {"one code byte changed",
       [&] {
         Bytes b = signedGood;
         b[b.size() / 2] ^= 0x01;
         return b;
       },
       "does not verify"},
      {"one signature byte changed",
       [&] {
         Bytes b = signedGood;
         b[b.size() - 9] ^= 0x80;
         return b;
       },
       "does not verify"},
      {"code cut short, signature kept",
       [&] {
         Bytes b(signedGood.begin() + 1, signedGood.end());
         return b;
       },
       "does not verify"},
      {"signed by another key", [&] { return otherKey.Sign(good); }, "does not verify"},
  };
  for (const auto& c : cases) {
    logs.clear();
    std::string error;
    EXPECT_EQ(Load(c.bytes(), "Test", &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("'Test'"), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(Logged(c.expectedError)) << c.name;
    EXPECT_FALSE(Logged("test module")) << c.name << ": no module code ran";
  }
  EXPECT_EQ(ModuleLoader::Find("Test"), nullptr);
}

TEST_F(Loader, WithoutAPublicKeyNothingLoads) {
  std::string error;
  EXPECT_FALSE(ModuleLoader::SetPublicKey("not hex at all", &error));
  EXPECT_NE(error.find("64 hex digits"), std::string::npos);
  EXPECT_FALSE(ModuleLoader::hasPublicKey());  // a bad key forgets the old one
  EXPECT_EQ(Load(key.Sign(good), "Test", &error), nullptr);
  EXPECT_NE(error.find("no module public key"), std::string::npos) << error;
  EXPECT_FALSE(ModuleLoader::SetPublicKey(std::string(64, 'g')));
}

TEST_F(Loader, SignedBytesThatAreNoModuleFailCleanly) {
  std::string error;
  EXPECT_EQ(Load(key.Sign(Bytes{'n', 'o', 't', ' ', 'e', 'l', 'f'}), "Junk", &error), nullptr);
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
  EXPECT_EQ(Load(key.Sign(ReadFile(TEST_MODULE_NO_TABLE)), "NoTable", &error), nullptr);
  EXPECT_NE(error.find("exports no wrenhold_module_types"), std::string::npos) << error;
}

TEST_F(Loader, AModuleLoadedAfterAnotherWasDroppedIsItsOwnCode) {
  // The second load may get the first one's descriptor number; it must not get its library.
  auto first = Load(key.Sign(good), "First");
  ASSERT_NE(first, nullptr);
  first.reset();
  auto second = Load(key.Sign(ReadFile(TEST_MODULE_NO_RESET)), "Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetType("HotStart")->GetMethod("Reset"), nullptr);
  auto third = Load(key.Sign(good), "Third");
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third->GetType("HotStart")->GetMethod("Reset"), nullptr);
}

TEST_F(Loader, MetadataImagesAreKeptByName) {
  ModuleLoader::LoadMetadataImage("UIMainResPanel", {1, 2, 3});
  ModuleLoader::LoadMetadataImage("Common", {4});
  ModuleLoader::LoadMetadataImage("UIMainResPanel", {5, 6});
  ASSERT_NE(ModuleLoader::GetMetadataImage("UIMainResPanel"), nullptr);
  EXPECT_EQ(*ModuleLoader::GetMetadataImage("UIMainResPanel"), (Bytes{5, 6}));
  EXPECT_EQ(*ModuleLoader::GetMetadataImage("Common"), Bytes{4});
  EXPECT_EQ(ModuleLoader::GetMetadataImage("Missing"), nullptr);
  EXPECT_EQ(ModuleLoader::MetadataImageNames(),
            (std::vector<std::string>{"UIMainResPanel", "Common"}));
}

class Binding : public Loader {};

TEST_F(Binding, TheStartModulesInItIsCalledOnceAndTheOtherFourAreNot) {
  ASSERT_TRUE(host::CSHotStart::InitMain(Load(key.Sign(good))));
  EXPECT_EQ(logs, std::vector<std::string>{"test module good: InIt"});
  EXPECT_TRUE(host::CSHotStart::entry().bound());
}

TEST_F(Binding, ModulesThatCannotBeBoundAreRefusedWithALogLine) {
  auto noReset = Load(key.Sign(ReadFile(TEST_MODULE_NO_RESET)), "NoReset");
  ASSERT_NE(noReset, nullptr);
  struct Case {
    const char* name;
    std::function<bool()> bind;
    const char* expectedLog;
  };
  const Case cases[] = {
      {"missing Reset", [&] { return host::CSHotStart::InitMain(noReset); },
       "code module 'NoReset' has no function Reset"},
      {"no module", [] { return host::CSHotStart::InitMain(nullptr); }, "no code module"},
      {"missing type",
       [&] {
         host::HotEntryPoints entry;
         return entry.Bind(noReset, "UtilityLog");
       },
       "has no type UtilityLog"},
  };
  for (const auto& c : cases) {
    logs.clear();
    EXPECT_FALSE(c.bind()) << c.name;
    EXPECT_TRUE(Logged(c.expectedLog)) << c.name;
    EXPECT_FALSE(Logged("InIt")) << c.name << ": InIt must not run";
  }
  EXPECT_FALSE(host::CSHotStart::entry().bound());
}

TEST_F(Binding, TheGameModuleGetsUpdatesAndMessagesAndAThrowingInItIsLogged) {
  host::CSHotMain::Update();  // nothing bound yet: nothing happens
  EXPECT_TRUE(logs.empty());
  ASSERT_TRUE(host::CSHotMain::InitMain(Load(key.Sign(good), "PreloadRefresh")));
  EXPECT_TRUE(Logged("HotMain.InIt: module failure"));
  logs.clear();
  host::CSHotMain::Update();
  host::CSHotMain::MonitorEvent({100102, nullptr});
  EXPECT_EQ(logs, (std::vector<std::string>{"test module good: Update",
                                            "test module good: MonitorEvent 100102"}));
}

}  // namespace
