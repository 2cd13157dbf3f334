#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Signing.h"
#include "host/CSHotMain.h"
#include "host/CSHotStart.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/packages/Package.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"
#include "tools/pack/Packer.h"

namespace {
using modtest::Bytes;
using modtest::ReadFile;
using modules::ModuleLoader;

// Gives a test a clean loader that trusts a key of its own, and the bytes of a working module to
// sign, alter or load.
class Loader : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Reset comes before SetPublicKey, so nothing left by an earlier test is present when the new
    // key is set.
    ModuleLoader::Reset();
    ASSERT_TRUE(ModuleLoader::SetPublicKey(key.PublicKey()));
    good = ReadFile(TEST_MODULE_GOOD);
  }
  void TearDown() override {
    // Cleared before the world goes down, in the reverse order of SetUp.
    ModuleLoader::Reset();
    WorldTest::TearDown();
  }
  // Signed with the test key, as the packer signs.
  std::shared_ptr<modules::Module> LoadSigned(const Bytes& bytes, const std::string& name) {
    return ModuleLoader::LoadModule(name, bytes, key.Sign(bytes));
  }
  modtest::SigningKey key;
  Bytes good;
};

TEST_F(Loader, ASignedModuleLoadsAndItsFunctionsBindByName) {
  auto module = LoadSigned(good, "ScriptableObject/StartData");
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
  // Calling through the typed pointer proves that the right function was bound, not merely that
  // some address was found.
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(type->GetMethod("Add")->As<void()>(), nullptr);  // bound only as written
  EXPECT_EQ(type->GetMethod("Missing"), nullptr);
  EXPECT_EQ(module->GetType("NoSuchType"), nullptr);
  EXPECT_EQ(ModuleLoader::Find("ScriptableObject/StartData"), module);
  EXPECT_EQ(ModuleLoader::Find("Other"), nullptr);
}

TEST_F(Loader, AModuleFromAPackageWrittenByThePackerLoads) {
  testing_support::TempDir dir;
  // The packer takes its assets from a folder by relative name, so the library is copied there
  // first.
  std::filesystem::copy_file(TEST_MODULE_GOOD, dir / "startup.so");
  pack::PackageSource source;
  source.name = "ScriptableObject/StartData.zip";
  source.assets.push_back({"ScriptableObject/StartData", packages::AssetType::Text, "startup.so",
                           /*module=*/true});
  std::string error;
  auto zip = dir / "StartData.zip";
  ASSERT_TRUE(pack::WritePackage(dir.path(), source, &key.signer(), zip, error)) << error;

  auto package = packages::Package::OpenFile(zip.string(), error);
  ASSERT_NE(package, nullptr) << error;
  const packages::AssetEntry* asset = package->mainAsset();
  ASSERT_NE(asset, nullptr);
  Bytes bytes;
  ASSERT_TRUE(package->ReadAsset(asset->name, bytes, error)) << error;
  // The signature comes out of the package, so this covers the whole way from the packer's signing
  // to the loader's check.
  auto module = ModuleLoader::LoadModule(asset->name, bytes, asset->signature, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_NE(module->GetType("HotStart"), nullptr);
}

TEST_F(Loader, BadOrMissingSignaturesAreRefused) {
  modtest::SigningKey otherKey;
  const std::string signature = key.Sign(good);
  struct Case {
    const char* name;
    // Functions rather than values, so that a row builds its altered bytes or signature when it is
    // run.
    std::function<Bytes()> bytes;
    std::function<std::string()> signature;
    const char* expectedError;
  };
  const Case cases[] = {
      {"unsigned", [&] { return good; }, [] { return std::string(); }, "not signed"},
      {"one code byte changed",
       [&] {
         Bytes b = good;
         // Flipping one bit guarantees a difference, whatever the byte was.
         b[b.size() / 2] ^= 0x01;
         return b;
       },
       [&] { return signature; }, "does not verify"},
      {"code cut short", [&] { return Bytes(good.begin(), good.end() - 1); },
       [&] { return signature; }, "does not verify"},
      {"one signature character changed", [&] { return good; },
       [&] {
         std::string s = signature;
         // Picks a character that differs from the present one yet is still in the base64
         // alphabet, so the text stays well formed and just its value changes.
         s[10] = s[10] == 'A' ? 'B' : 'A';
         return s;
       },
       "does not verify"},
      {"signature not base64", [&] { return good; }, [] { return std::string("!!!!"); },
       "does not verify"},
      {"signed by another key", [&] { return good; }, [&] { return otherKey.Sign(good); },
       "does not verify"},
  };
  for (const auto& c : cases) {
    // Without this, a line from an earlier row could satisfy the checks on this row's log.
    logs.clear();
    std::string error;
    EXPECT_EQ(ModuleLoader::LoadModule("Test", c.bytes(), c.signature(), &error), nullptr)
        << c.name;
    EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("'Test'"), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(Logged(c.expectedError)) << c.name;
    // The test module's functions log lines beginning with this text, so their absence shows that
    // the refusal came before any call.
    EXPECT_FALSE(Logged("test module")) << c.name << ": no module code ran";
  }
  EXPECT_EQ(ModuleLoader::Find("Test"), nullptr);
}

TEST_F(Loader, WithoutAValidPublicKeyNothingLoads) {
  std::string error;
  EXPECT_FALSE(ModuleLoader::SetPublicKey("not a key", &error));
  EXPECT_NE(error.find("base64 of 32 bytes"), std::string::npos) << error;
  EXPECT_FALSE(ModuleLoader::hasPublicKey());  // a bad key forgets the old one
  // The signature itself is good, so the refusal can only come from the missing key.
  EXPECT_EQ(ModuleLoader::LoadModule("Test", good, key.Sign(good), &error), nullptr);
  EXPECT_NE(error.find("no module public key"), std::string::npos) << error;
  EXPECT_FALSE(ModuleLoader::SetPublicKey("AAAA"));                 // base64, but 3 bytes
  EXPECT_TRUE(ModuleLoader::SetPublicKey(key.PublicKey() + "\n"));  // as the key file holds it
}

TEST_F(Loader, SignedBytesThatAreNoModuleFailCleanly) {
  std::string error;
  // Properly signed, so the bytes pass verification and fail later, when they are loaded as a
  // library.
  Bytes junk{'n', 'o', 't', ' ', 'e', 'l', 'f'};
  EXPECT_EQ(ModuleLoader::LoadModule("Junk", junk, key.Sign(junk), &error), nullptr);
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
  Bytes noTable = ReadFile(TEST_MODULE_NO_TABLE);
  EXPECT_EQ(ModuleLoader::LoadModule("NoTable", noTable, key.Sign(noTable), &error), nullptr);
  EXPECT_NE(error.find("exports no wrenhold_module_types"), std::string::npos) << error;
}

TEST_F(Loader, AModuleLoadedAfterAnotherWasDroppedIsItsOwnCode) {
  // The second load may get the first one's descriptor number; it must not get its library,
  // which stays mapped because of its unique symbols.
  auto first = LoadSigned(good, "First");
  ASSERT_NE(first, nullptr);
  // Gives up the test's reference, so the next load happens after the first module was dropped.
  first.reset();
  auto second = LoadSigned(ReadFile(TEST_MODULE_NO_RESET), "Second");
  ASSERT_NE(second, nullptr);
  // The second module lacks Reset and the first has it, so finding it here would mean that the
  // first library had been handed out again.
  EXPECT_EQ(second->GetType("HotStart")->GetMethod("Reset"), nullptr);
  auto third = LoadSigned(good, "Third");
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third->GetType("HotStart")->GetMethod("Reset"), nullptr);
}

TEST_F(Loader, MetadataImagesAreKeptByName) {
  ModuleLoader::LoadMetadataImage("UIMainResPanel", {1, 2, 3});
  ModuleLoader::LoadMetadataImage("Common", {4});
  // Storing under a known name replaces the bytes but keeps the name's place, which is why the
  // list below still starts with it.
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
  ASSERT_TRUE(host::CSHotStart::InitMain(LoadSigned(good, "StartData")));
  // Comparing the whole log, not searching it, shows that nothing but InIt ran.
  EXPECT_EQ(logs, std::vector<std::string>{"test module good: InIt"});
  EXPECT_TRUE(host::CSHotStart::entry().bound());
}

TEST_F(Binding, ModulesThatCannotBeBoundAreRefusedWithALogLine) {
  // Loading succeeds, because the loader does not ask for particular functions; the missing one is
  // noticed at binding.
  auto noReset = LoadSigned(ReadFile(TEST_MODULE_NO_RESET), "NoReset");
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
    // A module lacking one function must be turned down before InIt is called, not halfway through
    // its start.
    EXPECT_FALSE(Logged("InIt")) << c.name << ": InIt must not run";
  }
  // None of the refused attempts may leave the shared entry partly bound.
  EXPECT_FALSE(host::CSHotStart::entry().bound());
}

TEST_F(Binding, TheGameModuleGetsUpdatesAndMessagesAndAThrowingInItIsLogged) {
  host::CSHotMain::Update();  // nothing bound yet: nothing happens
  EXPECT_TRUE(logs.empty());
  // The module's InIt throws, yet InitMain returns true: the exception is caught and logged, and
  // the binding stands.
  ASSERT_TRUE(host::CSHotMain::InitMain(LoadSigned(good, "PreloadRefresh")));
  EXPECT_TRUE(Logged("HotMain.InIt: module failure"));
  logs.clear();
  host::CSHotMain::Update();
  host::CSHotMain::MonitorEvent({100102, nullptr});
  // Update and MonitorEvent still reach the module after its failed InIt, once each and in call
  // order, and the event number arrives unchanged.
  EXPECT_EQ(logs, (std::vector<std::string>{"test module good: Update",
                                            "test module good: MonitorEvent 100102"}));
}

}  // namespace
