/*
 * Runs the packer on a small source folder and reads its output back with the same parsers and
 * package reader the platform code provides. The fixture writes the sources and a fresh key pair
 * before each test; BuildVersion then loads the sources again on each call, so a test can edit
 * files between two builds. One test follows the output from the version file to the packages, one
 * compares builds, one feeds in faulty sources or options, and the last drives the packer's
 * executable through the shell.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <functional>

#include "packages/FileFixture.h"
#include "platform/packages/Crypto.h"
#include "platform/packages/Package.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"
#include "tools/pack/Signing.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;
using filefixture::ReadAll;
using filefixture::WriteAll;

// The four packages differ in how they ship: two go into the built-in pack, one is a loose
// built-in file, and the one without "builtin" goes to the server only.
// FaultySourcesFailWithTheReason searches this text literally, including a line break with its
// indent, so a change of spacing here can break its cases.
const char* kSources = R"({
  "packages": [
    {"name": "Font/simhei.zip", "builtin": "pack",
     "assets": [{"name": "Font/simhei", "type": "font", "file": "fonts/simhei.ttf"}]},
    {"name": "Table/colortype.zip", "type": 0, "builtin": "loose",
     "assets": [{"name": "Table/colortype", "type": "text", "file": "tables/colortype.bytes"}]},
    {"name": "ScriptableObject/StartData.zip", "builtin": "pack",
     "assets": [{"name": "ScriptableObject/StartData", "type": "text", "file": "mod/startup.so",
                 "module": true}]},
    {"name": "Prefabs/UIUpdateTips.zip", "dependencies": ["Font/simhei.zip"],
     "assets": [{"name": "Prefabs/UIUpdateTips", "type": "template", "file": "ui/tips.json"},
                {"name": "Prefabs/UIUpdateTips/font", "type": "font", "file": "fonts/simhei.ttf"}]}
  ]
})";

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAll(src / "packages.json", kSources);
    // Filler is enough, because these tests never decode the font.
    WriteAll(src / "fonts/simhei.ttf", std::string(5000, 'f'));
    WriteAll(src / "tables/colortype.bytes", std::string("\x0a\x03\x08\x01", 4));
    // The literal is split because E is a hex digit: written in one piece, the escape would run on
    // into "\x7fE".
    WriteAll(src / "mod/startup.so",
             "\x7f"
             "ELF start module");
    WriteAll(src / "ui/tips.json", R"({"name":"UIUpdateTips"})");
    std::string error;
    // The sources contain a module, which cannot be built without a signing key.
    ASSERT_TRUE(pack::WriteKeyPair((dir / "dev.pem").string(), (dir / "dev.pub").string(), error))
        << error;
    publicKey = ReadAll(dir / "dev.pub");
    // VerifySignature is given the key text alone, without the newline that ends the file.
    publicKey.pop_back();  // the line end
  }

  // Leaving `builtin` empty builds the server folder only. The check inside is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  pack::BuildResult BuildVersion(const std::string& version, const fs::path& server,
                                 const fs::path& builtin = {}) {
    auto sources = pack::LoadSources(src);
    EXPECT_TRUE(sources.ok()) << sources.error;
    return pack::Build(sources.value, {version, server, builtin, dir / "dev.pem"});
  }

  // Package name to MD5, so that two builds can be compared package by package.
  std::map<std::string, std::string> Md5s(const pack::BuildResult& r) {
    std::map<std::string, std::string> out;
    for (const auto& e : r.catalogue.assets) out[e.name] = e.md5;
    return out;
  }

  testing_support::TempDir dir;
  // Initialised from `dir`, which must therefore stay declared before it.
  fs::path src = dir / "src";
  std::string publicKey;
};

TEST_F(PackTest, BuildsTheServerAndTheBuiltInFolders) {
  fs::path server = dir / "www", builtin = dir / "readonly";
  auto result = BuildVersion("7", server, builtin);
  ASSERT_TRUE(result.ok()) << result.error;

  // Version file -> catalogue under its MD5 name -> packages with their MD5 and length.
  auto versions = packages::ParseVersionFile(ReadAll(server / "Version.json"), "Version.json");
  ASSERT_TRUE(versions.ok()) << versions.error;
  EXPECT_EQ(versions.value.version, "7");
  ASSERT_NE(versions.value.Find("7"), nullptr);
  std::string catalogueName = versions.value.Find("7")->catalogue;
  std::string catalogueText = ReadAll(server / catalogueName);
  // The name is derived from the content, so a changed catalogue gets a new file name and does not
  // overwrite an older one.
  EXPECT_EQ(catalogueName, packages::CatalogueFileName(packages::Md5Hex(catalogueText)));
  auto catalogue = packages::ParseCatalogue(catalogueText, catalogueName);
  ASSERT_TRUE(catalogue.ok()) << catalogue.error;
  // An ASSERT, because the entries are indexed and looked up without further checks below.
  ASSERT_EQ(catalogue.value.assets.size(), 4u);
  EXPECT_EQ(catalogue.value.assets[0].name, "Font/simhei.zip") << "sorted by name";
  for (const auto& e : catalogue.value.assets) {
    std::string bytes = ReadAll(server / e.name);
    EXPECT_EQ(e.md5, packages::Md5Hex(bytes)) << e.name;
    EXPECT_EQ(e.length, static_cast<std::int64_t>(bytes.size())) << e.name;
  }
  EXPECT_EQ(catalogue.value.Find("Table/colortype.zip")->type, 0);
  EXPECT_EQ(catalogue.value.Find("Prefabs/UIUpdateTips.zip")->dependencies,
            std::vector<std::string>{"Font/simhei.zip"});

  // Built in: the same catalogue, packed packages openable by range, loose ones as files.
  EXPECT_EQ(ReadAll(builtin / catalogueName), catalogueText);
  auto table = packages::ParsePackTable(ReadAll(builtin / "cmp.json"), "cmp.json");
  ASSERT_TRUE(table.ok()) << table.error;
  // The font and the start module. The loose package and the server-only one must not appear in
  // the table.
  EXPECT_EQ(table.value.packages.size(), 2u);
  std::string pack = ReadAll(builtin / "cmp.pack");
  for (const auto& [name, range] : table.value.packages) {
    EXPECT_EQ(range.md5, catalogue.value.Find(name)->md5) << name;
    // Offset and length must cut exactly the package out of the pack: one byte too many or too few
    // would change the MD5. As the table's MD5 also equals the catalogue's, the packed copy has
    // the same bytes as the server's.
    EXPECT_EQ(packages::Md5Hex(pack.substr(range.offset, range.length)), range.md5) << name;
    std::string error;
    // Opens the package where it lies inside the larger file, without unpacking it first.
    auto package = packages::Package::OpenRange((builtin / "cmp.pack").string(), range.offset,
                                                range.length, error);
    ASSERT_TRUE(package) << error;
  }
  EXPECT_EQ(ReadAll(builtin / "Table/colortype.zip"), ReadAll(server / "Table/colortype.zip"));
  EXPECT_FALSE(fs::exists(builtin / "Prefabs/UIUpdateTips.zip")) << "server only";

  // Only the module asset is signed, and its signature verifies with the public key.
  std::string error;
  auto module =
      packages::Package::OpenFile((server / "ScriptableObject/StartData.zip").string(), error);
  ASSERT_TRUE(module) << error;
  const packages::AssetEntry* code = module->mainAsset();
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(module->ReadAsset(code->name, bytes, error)) << error;
  // The signature covers the asset's bytes as ReadAsset returns them, not the package file around
  // them.
  EXPECT_TRUE(packages::VerifySignature(bytes, code->signature, publicKey));
  auto tips = packages::Package::OpenFile((server / "Prefabs/UIUpdateTips.zip").string(), error);
  ASSERT_TRUE(tips) << error;
  EXPECT_EQ(tips->manifest().assets.size(), 2u);
  EXPECT_EQ(tips->manifest().assets[0].signature, "");
}

TEST_F(PackTest, OnlyChangedSourcesChangeTheirPackages) {
  auto first = BuildVersion("1", dir / "www");
  ASSERT_TRUE(first.ok()) << first.error;
  // Later time stamps alone change nothing.
  for (const auto& f : fs::recursive_directory_iterator(src))
    fs::last_write_time(f.path(), fs::last_write_time(f.path()) + std::chrono::hours(1));
  // Goes to a folder of its own, so both outputs exist side by side and nothing from the first
  // build can be reused.
  auto again = BuildVersion("1", dir / "www-again");
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(Md5s(first), Md5s(again));
  EXPECT_EQ(ReadAll(dir / "www" / first.catalogueFile),
            ReadAll(dir / "www-again" / again.catalogueFile));

  WriteAll(src / "ui/tips.json", R"({"name":"UIUpdateTips","width":2})");
  auto second = BuildVersion("2", dir / "www");
  ASSERT_TRUE(second.ok()) << second.error;
  auto before = Md5s(first), after = Md5s(second);
  // The MD5 must differ for the edited package and be equal for the others. A package missing from
  // the second build would read as an empty MD5 here and so count as changed.
  for (const auto& [name, md5] : before)
    EXPECT_EQ(md5 != after[name], name == "Prefabs/UIUpdateTips.zip") << name;

  // Same version and same folder as the build before, so the version file must still hold two
  // entries and not three.
  ASSERT_TRUE(BuildVersion("2", dir / "www").ok()) << "a rebuild replaces its own entry";
  auto versions = packages::ParseVersionFile(ReadAll(dir / "www/Version.json"), "Version.json");
  ASSERT_TRUE(versions.ok()) << versions.error;
  EXPECT_EQ(versions.value.version, "2");
  ASSERT_EQ(versions.value.versions.size(), 2u);
  // Version 1 goes on pointing at its own catalogue, whose file must also survive the later
  // builds.
  EXPECT_EQ(versions.value.Find("1")->catalogue, first.catalogueFile);
  EXPECT_EQ(versions.value.Find("2")->catalogue, second.catalogueFile);
  EXPECT_TRUE(fs::exists(dir / "www" / first.catalogueFile));
}

TEST_F(PackTest, FaultySourcesFailWithTheReason) {
  // Makes a change that replaces the first occurrence of `from`. The text must contain it:
  // otherwise find gives npos and replace throws std::out_of_range. The strings are captured by
  // copy because the returned function outlives this call.
  auto replaced = [](std::string from, std::string to) {
    return [from, to](std::string& text, pack::BuildOptions&) {
      text.replace(text.find(from), from.size(), to);
    };
  };
  using Change = std::function<void(std::string&, pack::BuildOptions&)>;
  // A case changes either the source text or the build options. In "twice", for example, the table
  // package takes the font package's name, so two entries are called "Font/simhei.zip".
  struct Case {
    const char* what;
    Change change;
    std::string expected;
  } cases[] = {
      {"escaping name",
       replaced("\"Font/simhei.zip\", \"builtin\"", "\"../simhei.zip\", \"builtin\""),
       "bad name \"../simhei.zip\""},
      {"escaping file",
       replaced("fonts/simhei.ttf\"}]},\n    {\"name\": \"Table",
                "/etc/passwd\"}]},\n    {\"name\": \"Table"),
       "bad name \"/etc/passwd\""},
      {"twice", replaced("Table/colortype.zip", "Font/simhei.zip"), "listed twice"},
      {"unknown dependency",
       replaced("\"dependencies\": [\"Font/simhei.zip\"]", "\"dependencies\": [\"Font/x.zip\"]"),
       "unknown dependency \"Font/x.zip\""},
      {"missing file", replaced("ui/tips.json", "ui/gone.json"), "ui/gone.json: cannot read"},
      {"unknown type", replaced("\"type\": \"template\"", "\"type\": \"scene\""),
       "unknown type \"scene\""},
      {"bad builtin", replaced("\"builtin\": \"loose\"", "\"builtin\": \"yes\""),
       "builtin must be"},
      {"module without key", [](std::string&, pack::BuildOptions& o) { o.keyFile.clear(); },
       "need a signing key"},
      {"bad key", [](std::string&, pack::BuildOptions& o) { o.keyFile = "/nonexistent/k.pem"; },
       "/nonexistent/k.pem"},
      {"no version", [](std::string&, pack::BuildOptions& o) { o.version.clear(); }, "no version"},
  };
  for (const Case& c : cases) {
    // Starts from the good text and options again, so a case has just its own fault.
    std::string text = kSources;
    pack::BuildOptions options{"1", dir / "out", {}, dir / "dev.pem"};
    c.change(text, options);
    WriteAll(src / "packages.json", text);
    auto sources = pack::LoadSources(src);
    std::string error = sources.error;
    // Faults may surface in either step. Those in the key or the version can only come from Build,
    // since LoadSources never sees the options.
    if (sources.ok()) error = pack::Build(sources.value, options).error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
  // JSON cut off in the middle: the error has to name the file that could not be parsed.
  WriteAll(src / "packages.json", "{\"packages\": [");
  auto broken = pack::LoadSources(src);
  EXPECT_NE(broken.error.find((src / "packages.json").string()), std::string::npos) << broken.error;
}

// Gives the exit code, or -1 when the process did not exit normally, so a crash cannot pass for
// one of the expected codes. Output is discarded.
int RunCommand(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PackTest, TheCommandLine) {
  std::string exe = WRENHOLD_PACK_EXE;
  std::string key = (dir / "cli.pem").string(), pub = (dir / "cli.pub").string();
  EXPECT_EQ(RunCommand(exe + " keygen " + key + " " + pub), 0);
  EXPECT_EQ(RunCommand(exe + " keygen " + key + " " + pub), 1) << "keys are never replaced";
  // The arguments are joined unquoted and split by the shell, so the paths must not contain
  // spaces.
  EXPECT_EQ(RunCommand(exe + " build " + src.string() + " --version 3 --server " +
                       (dir / "cli-www").string() + " --builtin " + (dir / "cli-ro").string() +
                       " --key " + key),
            0);
  EXPECT_TRUE(fs::exists(dir / "cli-www/Version.json"));
  EXPECT_TRUE(fs::exists(dir / "cli-ro/cmp.pack"));
  // The same sources without a key: the start module makes the build fail.
  EXPECT_EQ(RunCommand(exe + " build " + src.string() + " --version 3 --server " +
                       (dir / "cli-www").string()),
            1)
      << "modules need --key";
  // Wrong usage exits with 2, which sets it apart from a correct command whose work failed and
  // exits with 1.
  EXPECT_EQ(RunCommand(exe + " build"), 2);
  EXPECT_EQ(RunCommand(exe), 2);
}

}  // namespace
}  // namespace toolstest
