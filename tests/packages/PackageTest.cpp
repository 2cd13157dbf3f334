/*
 * Opens packages from files, byte ranges and memory, and checks what they deliver and how they
 * refuse broken input. The fixture has the packer write a small sound package and keeps its bytes;
 * the damaged ones are made by hand with WriteZip or libzip. A failed open gives a null package
 * and a failed read gives false, both with an error text that starts with the package's origin.
 * Further tests bound the memory a false size can cost and read one package from several threads.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <functional>
#include <limits>
#include <thread>

#include "packages/FileFixture.h"
#include "platform/packages/Package.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"

namespace packagestest {
namespace {

using namespace filefixture;

using packages::Package;

class PackageTest : public ::testing::Test {
 protected:
  // The asset files have to be on disk before WritePackage runs, since it packs them from the
  // directory it is given.
  void SetUp() override {
    WriteAll(dir / "panel.json", R"({"name":"UIUpdateTips"})");
    WriteAll(dir / "readme.txt", "第一行\nsecond line");
    pack::PackageSource source;
    source.name = "Prefabs/UIUpdateTips.zip";
    source.dependencies = {"Font/simhei.zip"};
    // The first asset carries the package's name without ".zip"; it is the one mainAsset() is
    // expected to return.
    source.assets = {
        {"Prefabs/UIUpdateTips", packages::AssetType::Template, "panel.json", false},
        {"Prefabs/UIUpdateTips/readme", packages::AssetType::Text, "readme.txt", false}};
    std::string error;
    ASSERT_TRUE(pack::WritePackage(dir.path(), source, nullptr, dir / "p.zip", error)) << error;
    // Kept so that tests can place the package inside another file, open it from memory or compute
    // ranges from its size.
    zipBytes = ReadAll(dir / "p.zip");
  }

  testing_support::TempDir dir;
  std::string zipBytes;
};

TEST_F(PackageTest, OpensFromAFileAByteRangeAndMemory) {
  // A byte range with other bytes around it, as packages lie in cmp.pack.
  std::string junk(1000, 'x');
  // The package begins at byte 1000 and has other bytes after it too. A zip's directory is found
  // from the end, so a reader that did not stop at the range's end would search the wrong bytes.
  WriteAll(dir / "cmp.pack", junk + zipBytes + junk);
  struct Case {
    const char* what;
    std::function<std::unique_ptr<Package>(std::string&)> open;
  } cases[] = {
      {"file", [&](std::string& e) { return Package::OpenFile((dir / "p.zip").string(), e); }},
      {"range",
       [&](std::string& e) {
         return Package::OpenRange((dir / "cmp.pack").string(), 1000,
                                   static_cast<std::int64_t>(zipBytes.size()), e);
       }},
      {"bytes",
       [&](std::string& e) {
         return Package::OpenBytes(std::vector<std::uint8_t>(zipBytes.begin(), zipBytes.end()),
                                   "http://127.0.0.1/p.zip", e);
       }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto package = c.open(error);
    ASSERT_TRUE(package) << c.what << ": " << error;
    ASSERT_NE(package->mainAsset(), nullptr) << c.what;
    EXPECT_EQ(package->mainAsset()->name, "Prefabs/UIUpdateTips") << c.what;
    EXPECT_EQ(package->manifest().dependencies, std::vector<std::string>{"Font/simhei.zip"});
    // Reused for the reads below: the second text matches only if a read replaces the old content
    // and does not append to it.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(package->ReadAsset("Prefabs/UIUpdateTips/readme", bytes, error)) << error;
    EXPECT_EQ(Text(bytes), "第一行\nsecond line") << c.what;
    ASSERT_TRUE(package->ReadAsset("Prefabs/UIUpdateTips", bytes, error)) << error;
    EXPECT_EQ(Text(bytes), R"({"name":"UIUpdateTips"})") << c.what;
    EXPECT_FALSE(package->ReadAsset("Prefabs/Other", bytes, error)) << c.what;
    EXPECT_NE(error.find("\"Prefabs/Other\""), std::string::npos) << error;
  }
}

TEST_F(PackageTest, BrokenPackagesFailWithTheirPath) {
  std::string good = (dir / "p.zip").string();
  WriteAll(dir / "text.zip", "this is not a zip archive at all");
  WriteAll(dir / "empty.zip", "");
  WriteZip(dir / "nomanifest.zip", {{"a.txt", "a"}});
  WriteZip(dir / "badjson.zip", {{"manifest.json", "{\"assets\": ["}});
  // The manifest is valid but names a file the zip lacks; that must already fail on opening, not
  // at the first read.
  WriteZip(dir / "nofile.zip",
           {{"manifest.json", R"({"assets":[{"name":"a","type":"text","file":"gone.txt"}]})"}});
  // The last three rows test ranges. Offset 10 with the full size ends ten bytes past the file;
  // 1+100 starts inside the zip's first header; an offset ten below the 64-bit maximum plus 100
  // would overflow if simply added. A range's origin is written as path@offset+length.
  struct Case {
    std::string path;
    std::int64_t offset, length;  // length 0: the whole file
    std::string origin, expected;
  } cases[] = {
      {(dir / "missing.zip").string(), 0, 0, (dir / "missing.zip").string(), "No such file"},
      {(dir / "text.zip").string(), 0, 0, (dir / "text.zip").string(), "not a package"},
      {(dir / "empty.zip").string(), 0, 0, (dir / "empty.zip").string(), "empty file"},
      {(dir / "nomanifest.zip").string(), 0, 0, (dir / "nomanifest.zip").string(),
       "manifest.json: missing"},
      {(dir / "badjson.zip").string(), 0, 0, (dir / "badjson.zip").string(), "not valid JSON"},
      {(dir / "nofile.zip").string(), 0, 0, (dir / "nofile.zip").string(), "\"gone.txt\""},
      {good, 10, static_cast<std::int64_t>(zipBytes.size()), good + "@10+", "outside the file"},
      {good, 1, 100, good + "@1+100", "not a package"},
      {good, std::numeric_limits<std::int64_t>::max() - 10, 100, good + "@", "outside the file"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto package = c.length ? Package::OpenRange(c.path, c.offset, c.length, error)
                            : Package::OpenFile(c.path, error);
    EXPECT_FALSE(package) << c.path;
    // Prefix test: the origin has to stand at the very start of the error.
    EXPECT_EQ(error.rfind(c.origin, 0), 0u) << "origin first: " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(PackageTest, ADamagedAssetIsAnErrorNotWrongBytes) {
  std::string content(4000, 'a');
  WriteZip(
      dir / "d.zip",
      {{"manifest.json", R"({"assets":[{"name":"a","type":"text","file":"a"}]})"}, {"a", content}});
  std::string bytes = ReadAll(dir / "d.zip");
  // The data is stored uncompressed, and a run of 4000 equal letters cannot be mistaken for the
  // manifest or the entry's name.
  std::size_t at = bytes.find(content);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 2000] = 'b';  // same length, CRC no longer matches
  WriteAll(dir / "d.zip", bytes);
  std::string error;
  auto package = Package::OpenFile((dir / "d.zip").string(), error);
  // Opening still works because the manifest is intact; the damage comes to light when the asset
  // itself is read.
  ASSERT_TRUE(package) << error;
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(package->ReadAsset("a", out, error));
  EXPECT_NE(error.find((dir / "d.zip").string() + "/a: "), std::string::npos) << error;
  // A failed read must not hand back the part read before the checksum failed.
  EXPECT_TRUE(out.empty());
}

// The size an entry's headers declare is only a claim: a damaged one is refused after reading
// what the entry holds, without reserving memory for the claim.
TEST_F(PackageTest, ADeclaredSizeThatIsNotTheEntrysIsRefusedWithoutReservingIt) {
  const std::string content(4000, 'a');
  int code = 0;
  zip_t* zip = zip_open((dir / "sized.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  const std::string manifest = R"({"assets":[{"name":"a","type":"text","file":"a"}]})";
  // libzip keeps pointers into these strings and does not copy them, so they must live until the
  // zip is closed.
  const Entries entries = {{"manifest.json", manifest}, {"a", content}};  // read at zip_close
  for (const auto& [name, bytes] : entries) {
    zip_int64_t index =
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    // With deflate the compressed size is a separate figure, so the declared uncompressed size can
    // be changed without moving where the entry's data ends.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  ASSERT_EQ(zip_close(zip), 0);
  const std::string good = ReadAll(dir / "sized.zip");

  // Sets the uncompressed size of "a" in its local header and its central directory entry.
  auto withSize = [&](std::uint32_t size) {
    std::string bytes = good;
    // Field positions counted from the signature. Local header and central directory entry hold
    // the same fields at different places, and both copies are changed so that they agree.
    struct Header {
      const char* signature;
      std::size_t sizeField, nameLengthField, name;
    };
    // The name length, two bytes with the low one first, must be 1 and the name "a", so the
    // manifest's headers keep their true size. The new size is written low byte first as well:
    // 4001, or 0xfa1, becomes a1 0f 00 00.
    for (const Header& h : {Header{"PK\x03\x04", 22, 26, 30}, Header{"PK\x01\x02", 24, 28, 46}})
      for (std::size_t at = bytes.find(h.signature); at != std::string::npos;
           at = bytes.find(h.signature, at + 1))
        if (bytes[at + h.nameLengthField] == 1 && bytes[at + h.nameLengthField + 1] == 0 &&
            bytes[at + h.name] == 'a')
          for (int i = 0; i < 4; ++i)
            bytes[at + h.sizeField + i] = static_cast<char>(size >> (8 * i));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // An empty expected text marks the true size, where the read must succeed. The others claim
  // almost 4 GiB, almost 2 GiB, one byte too many, and fewer bytes than the entry holds.
  struct Case {
    std::uint32_t size;
    const char* expected;
  } cases[] = {
      {4000, ""},           {0xfffffffeu, "a: "},  // 0xffffffff would mean "see the zip64 field"
      {0x7fffffffu, "a: "}, {4001, "a: "},        {10, "longer than its declared 10 bytes"},
  };
  for (const Case& c : cases) {
    // ru_maxrss is the peak of the whole process and does not fall, so the difference is what this
    // case added. On Linux it counts KiB, which makes the limit 64 MiB, far below the two large
    // claims.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string error;
    // Opening must succeed even with a false size, because only the entry "a" was altered.
    auto package = Package::OpenBytes(withSize(c.size), "sized.zip", error);
    ASSERT_TRUE(package) << c.size << ": " << error;
    std::vector<std::uint8_t> out;
    const bool read = package->ReadAsset("a", out, error);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << c.size << ": peak KiB grew";
    if (!*c.expected) {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(Text(out), content);
      continue;
    }
    EXPECT_FALSE(read) << c.size;
    EXPECT_TRUE(out.empty()) << c.size;
    EXPECT_EQ(error.rfind("sized.zip/a: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.size << ": " << error;
  }
}

TEST_F(PackageTest, ReadsFromSeveralThreadsAtOnce) {
  std::string error;
  auto package = Package::OpenFile((dir / "p.zip").string(), error);
  ASSERT_TRUE(package) << error;
  // Atomic because four threads count into it; the one expectation on it runs after they have been
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // Each read has its own buffer and error text, so the package is the one object under test
        // that the threads share.
        std::vector<std::uint8_t> bytes;
        std::string e;
        if (!package->ReadAsset("Prefabs/UIUpdateTips/readme", bytes, e) ||
            Text(bytes) != "第一行\nsecond line")
          ++wrong;
      }
    });
  }
  // The threads hold references to package and wrong, so they must end before those go out of
  // scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace packagestest
