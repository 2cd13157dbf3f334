/*
 * Checks the rules for package names and the JSON forms of the version file, catalogue, pack table
 * and manifest. Sound values are written with ToJson, parsed back and compared field by field.
 * Faulty texts go to the same parsers, whose error must begin with the origin passed in and
 * contain the reason. The tests share just two constant digests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/packages/Formats.h"

namespace packagestest {
namespace {

using namespace packages;

// Two different digests of 32 lower-case hex digits, the form the parsers accept, so that a mix-up
// between entries shows.
const std::string kMd5A = "0cc175b9c0f1b6a831c399e269772661";
const std::string kMd5B = "92eb5ffee6ae2fec3ad71c777531578f";

TEST(Names, OnlyPlainRelativeNamesMayBecomePaths) {
  // Refused are empty and absolute names, "." and ".." segments, empty segments from a doubled or
  // trailing slash, backslashes, colons and a line break. Dots inside a segment are fine:
  // "a.b/c..d" passes because no segment is exactly "..".
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Font/simhei.zip", true},
      {"a", true},
      {"表/颜色 1.zip", true},
      {"a.b/c..d", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"a/../../b", false},
      {"./a", false},
      {"a/.", false},
      {"a//b", false},
      {"a/", false},
      {"a\\b.zip", false},
      {"C:/x.zip", false},
      {"c:x", false},
      {std::string("a\nb"), false},
  };
  for (const Case& c : cases) {
    // An empty result means the name is valid; otherwise the text is the reason, and it must quote
    // the name as given. For the empty name that is a bare pair of quotes.
    std::string error = CheckName(c.name);
    EXPECT_EQ(error.empty(), c.valid) << "name \"" << c.name << "\": " << error;
    if (!c.valid) {
      EXPECT_NE(error.find("\"" + c.name + "\""), std::string::npos) << error;
    }
  }
}

TEST(Names, StoredNamePutsTheMd5BeforeTheExtension) {
  // The digest goes before the last dot of the last segment: "a/b.tar.gz" becomes "a/b.tar_m.gz".
  // In "dir.d/file" the dot belongs to the directory, so the digest goes at the end.
  struct Case {
    std::string name, stored;
  } cases[] = {
      {"Font/simhei.zip", "Font/simhei_m.zip"},
      {"simhei.zip", "simhei_m.zip"},
      {"noext", "noext_m"},
      {"dir.d/file", "dir.d/file_m"},
      {"a/b.tar.gz", "a/b.tar_m.gz"},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredName(c.name, "m"), c.stored) << c.name;
  EXPECT_EQ(PackageNameForPath("Font/simhei"), "Font/simhei.zip");
  EXPECT_EQ(CatalogueFileName(kMd5A), "ResourceList_" + kMd5A + ".json");
}

TEST(Formats, EachFileReadsBackWhatWasWritten) {
  VersionFile versions{"2", {{"1", CatalogueFileName(kMd5A)}, {"2", CatalogueFileName(kMd5B)}}};
  auto v = ParseVersionFile(ToJson(versions), "Version.json");
  ASSERT_TRUE(v.ok()) << v.error;
  EXPECT_EQ(v.value.version, "2");
  // Find gives a pointer, null for an unlisted version, so the assertion has to come before the
  // dereference.
  ASSERT_NE(v.value.Find("1"), nullptr);
  EXPECT_EQ(v.value.Find("1")->catalogue, CatalogueFileName(kMd5A));
  EXPECT_EQ(v.value.Find("3"), nullptr);

  // The dependency names a listed entry because a catalogue that depends on an unlisted package is
  // refused. 1LL << 33 is 8589934592, more than 32 bits can hold.
  Catalogue catalogue{"2",
                      {{"Font/simhei.zip", kMd5A, 4096, 1, {}},
                       {"Prefabs/UIUpdateTips.zip", kMd5B, 1LL << 33, 0, {"Font/simhei.zip"}}}};
  auto c = ParseCatalogue(ToJson(catalogue), "ResourceList.json");
  ASSERT_TRUE(c.ok()) << c.error;
  const CatalogueEntry* tips = c.value.Find("Prefabs/UIUpdateTips.zip");
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->md5, kMd5B);
  EXPECT_EQ(tips->length, 1LL << 33) << "lengths are 64-bit";
  EXPECT_EQ(tips->type, 0);
  EXPECT_EQ(tips->dependencies, std::vector<std::string>{"Font/simhei.zip"});

  // The second range starts at 4096, just where the first ends (0 + 4096): ranges that touch do
  // not overlap.
  PackTable table;
  table.packages["Font/simhei.zip"] = {0, 4096, kMd5A};
  table.packages["Table/colortype.zip"] = {4096, 10, kMd5B};
  auto t = ParsePackTable(ToJson(table), "cmp.json");
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_NE(t.value.Find("Table/colortype.zip"), nullptr);
  EXPECT_EQ(t.value.Find("Table/colortype.zip")->offset, 4096);
  EXPECT_EQ(t.value.Find("Table/colortype.zip")->md5, kMd5B);

  // One asset has a signature and the other an empty one, and they differ in type, so a default
  // filled in for either field would show up.
  Manifest manifest{{{"ScriptableObject/StartData", AssetType::Text, "startup.so", "c2ln"},
                     {"UI/bg", AssetType::Texture, "bg.png", ""}},
                    {"Font/simhei.zip"}};
  auto m = ParseManifest(ToJson(manifest), "manifest.json");
  ASSERT_TRUE(m.ok()) << m.error;
  ASSERT_EQ(m.value.assets.size(), 2u);
  EXPECT_EQ(m.value.assets[0].signature, "c2ln");
  EXPECT_EQ(m.value.assets[1].type, AssetType::Texture);
  EXPECT_EQ(m.value.dependencies, manifest.dependencies);

  // Comparing the two texts also covers catalogue fields not checked one by one above, such as the
  // type and length of the font entry.
  EXPECT_EQ(ToJson(catalogue), ToJson(c.value)) << "writing is deterministic";
}

TEST(Formats, AllAssetTypesHaveNames) {
  // The values are listed by hand, so a type added to the enum has to be added here to be covered.
  for (AssetType t : {AssetType::Text, AssetType::Texture, AssetType::Font, AssetType::Template,
                      AssetType::Atlas, AssetType::Material}) {
    AssetType back{};
    ASSERT_TRUE(AssetTypeFromName(AssetTypeName(t), back)) << AssetTypeName(t);
    EXPECT_EQ(back, t);
  }
  AssetType unused{};
  // An unknown name is reported through the return value.
  EXPECT_FALSE(AssetTypeFromName("scene", unused));
}

TEST(Formats, FaultyFilesFailWithTheFileAndTheReason) {
  using Parse = std::function<std::string(std::string_view)>;
  // The four parsers return different result types; reducing each to its error text lets one table
  // hold them together.
  Parse version = [](std::string_view s) { return ParseVersionFile(s, "V.json").error; };
  Parse catalogue = [](std::string_view s) { return ParseCatalogue(s, "C.json").error; };
  Parse table = [](std::string_view s) { return ParsePackTable(s, "cmp.json").error; };
  Parse manifest = [](std::string_view s) { return ParseManifest(s, "p.zip/manifest.json").error; };
  // Builds a catalogue with one entry. The arguments are pasted in as raw JSON, so length can be
  // -1, 1.5 or a quoted text, and a backslash in a name has to arrive already escaped for JSON.
  auto entry = [](std::string name, std::string md5, std::string length) {
    return R"({"version":"1","assets":[{"name":")" + name + R"(","md5":")" + md5 +
           R"(","length":)" + length + R"(,"type":1}]})";
  };
  // Some rows sit on numeric edges. Type 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32
  // bits. Offset 9223372036854775800 plus length 100 exceeds the largest 64-bit value, so the
  // range must be refused without relying on that sum. In the overlap row, bytes 0 to 9 meet bytes
  // 5 to 14.
  struct Case {
    const char* what;
    Parse parse;
    std::string text;
    // The origin is the file name the parser was given; expected is a part of the reason that
    // follows it.
    std::string origin, expected;
  } cases[] = {
      {"not JSON", catalogue, "{\"version\":", "C.json", "not valid JSON"},
      {"no list", catalogue, R"({"version":"1"})", "C.json", "\"assets\" missing"},
      {"traversal name", catalogue, entry("../../x.zip", kMd5A, "1"), "C.json", "\"../../x.zip\""},
      {"backslash name", catalogue, entry("a\\\\b.zip", kMd5A, "1"), "C.json", "backslash"},
      {"md5 not hex", catalogue, entry("a.zip", "XYZ", "1"), "C.json", "\"XYZ\""},
      {"negative length", catalogue, entry("a.zip", kMd5A, "-1"), "C.json", "negative length"},
      {"length a text", catalogue, entry("a.zip", kMd5A, "\"1\""), "C.json",
       "key \"length\" (string) is not a number"},
      {"length a fraction", catalogue, entry("a.zip", kMd5A, "1.5"), "C.json",
       "key \"length\" 1.5 is not a whole number"},
      {"length beyond 64 bits", catalogue, entry("a.zip", kMd5A, "1e30"), "C.json",
       "key \"length\" 1e+30 is out of range"},
      {"type beyond int", catalogue,
       R"({"version":"1","assets":[{"name":"a","md5":")" + kMd5A +
           R"(","length":1,"type":4294967297}]})",
       "C.json", "key \"type\" 4294967297 is out of range"},
      {"dependency not listed", catalogue,
       R"({"version":"1","assets":[{"name":"a.zip","md5":")" + kMd5A +
           R"(","length":1,"type":1,"dependencies":["b.zip"]}]})",
       "C.json", "\"a.zip\" depends on \"b.zip\", which the catalogue does not list"},
      {"twice", catalogue,
       R"({"version":"1","assets":[{"name":"a","md5":")" + kMd5A +
           R"(","length":1,"type":1},{"name":"a","md5":")" + kMd5A + R"(","length":1,"type":1}]})",
       "C.json", "listed twice"},
      {"bad catalogue name", version,
       R"({"version":"1","versions":[{"version":"1","catalogue":"/tmp/x"}]})", "V.json",
       "\"/tmp/x\""},
      {"version missing", version, R"({"versions":[]})", "V.json", "\"version\" missing"},
      {"overlap", table,
       R"({"packages":{"a":{"offset":0,"length":10,"md5":")" + kMd5A +
           R"("},"b":{"offset":5,"length":10,"md5":")" + kMd5A + R"("}}})",
       "cmp.json", "overlap"},
      {"empty range", table,
       R"({"packages":{"a":{"offset":0,"length":0,"md5":")" + kMd5A + R"("}}})", "cmp.json",
       "bad byte range"},
      {"range past the largest offset", table,
       R"({"packages":{"a":{"offset":9223372036854775800,"length":100,"md5":")" + kMd5A +
           R"("},"b":{"offset":9223372036854775805,"length":1,"md5":")" + kMd5A + R"("}}})",
       "cmp.json", "\"a\": bad byte range"},
      {"unknown type", manifest, R"({"assets":[{"name":"a","type":"scene","file":"a"}]})",
       "p.zip/manifest.json", "unknown type \"scene\""},
      {"bad dependency", manifest, R"({"assets":[],"dependencies":["../a.zip"]})",
       "p.zip/manifest.json", "\"../a.zip\""},
  };
  for (const Case& c : cases) {
    std::string error = c.parse(c.text);
    // rfind with position 0 can match at the very start or not at all, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind(c.origin + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace packagestest
