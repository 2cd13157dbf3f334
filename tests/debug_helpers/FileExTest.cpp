/*
 * Covers copying, moving, reading, writing and deleting single files inside the temporary working
 * folder of FolderTest. Failures surface in different ways, and the tests pin down which: Copy
 * throws when the destination has no folder part, reads give 0, an empty optional or null, and the
 * write calls log an error without throwing. The `errors` list from the fixture shows whether
 * anything was logged, and it keeps growing within a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HelpersTestSupport.h"
#include "debug/loaded/DirectoryEx.h"
#include "debug/loaded/FileEx.h"
#include "platform/engine/Utf8.h"

namespace {

namespace fs = std::filesystem;
using RJFramework::DirectoryEx;
using RJFramework::FileEx;

class FileExTest : public helperstest::FolderTest {};

// Copy and Move onto the file itself, named by another text, keep it as it was.
TEST_F(FileExTest, CopyAndMoveOntoTheSameFileKeepIt) {
  Write("a", "payload");
  fs::create_symlink("a", "link");
  fs::create_hard_link("a", "hard");
  fs::create_directories("d");
  // A copy that truncated the destination first would empty "a". The hard link is the hardest row:
  // its path has nothing in common with "a" even after links are resolved, and only the file's
  // identity on disk gives it away.
  const std::string same[] = {"a", "./a", "d/../a", "link", "hard", (dir_.path() / "a").string()};
  for (const std::string& dst : same) {
    SCOPED_TRACE(dst);
    FileEx::Copy("a", dst);
    EXPECT_EQ(Read("a"), "payload");
    // "a" must also survive under its own name, because the next row starts from it again.
    FileEx::Move("a", dst);
    EXPECT_EQ(Read("a"), "payload");
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(FileExTest, CopyAndMoveReplaceTheDestinationAndMakeItsFolder) {
  Write("src.txt", "new");
  Write("out/old.txt", "old");
  FileEx::Copy("src.txt", "out/old.txt");
  EXPECT_EQ(Read("out/old.txt"), "new");
  FileEx::Copy("src.txt", "deep/er/copy.txt");
  EXPECT_EQ(Read("deep/er/copy.txt"), "new");
  FileEx::Move("src.txt", "moved/here.txt");
  EXPECT_EQ(Read("moved/here.txt"), "new");
  EXPECT_FALSE(fs::exists("src.txt"));
  // A missing source does nothing, and leaves the destination.
  FileEx::Copy("nothing", "out/old.txt");
  // "out/old.txt" still holds "new" from the first copy, so clearing the destination before
  // looking for the source would show below.
  FileEx::Move("nothing", "out/old.txt");
  EXPECT_EQ(Read("out/old.txt"), "new");
}

TEST_F(FileExTest, ADestinationWithoutASeparatorIsAnError) {
  Write("d/src", "x");
  EXPECT_THROW(FileEx::Copy("d/src", "plain"), fs::filesystem_error);
  EXPECT_TRUE(fs::exists("d/src"));
  EXPECT_FALSE(fs::exists("plain"));
}

TEST_F(FileExTest, ReadsNeverFail) {
  fs::create_directories("folder");
  // The rows are an absent name, a folder, the empty name and a file below an absent folder. On
  // Linux a folder can be opened for reading and fails only at the read itself, so a successful
  // open is no proof of a readable file.
  for (const char* path : {"missing", "folder", "", "no/such/file"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileEx::GetSize(path), 0);
    EXPECT_FALSE(FileEx::ReadAllBytes(path).has_value());
    EXPECT_FALSE(FileEx::ReadAllText(path).has_value());
    EXPECT_EQ(FileEx::OpenRead(path), nullptr);
  }
  EXPECT_TRUE(errors.empty());
  Write("empty", "");
  // An empty file gives a present but empty result, unlike a missing one. The ASSERT guards the
  // dereference on the next line.
  ASSERT_TRUE(FileEx::ReadAllBytes("empty").has_value());
  EXPECT_TRUE(FileEx::ReadAllBytes("empty")->empty());
}

TEST_F(FileExTest, GetSizeOfFilesOfTwoGibibytesAndMore) {
  // 2^31 + 5 = 2147483653, just above the largest signed 32-bit value, 2147483647. A size squeezed
  // through 32 bits would come out as -2147483643.
  const std::uintmax_t big = (std::uintmax_t{2} << 30) + 5;
  Write("sparse", "");
  fs::resize_file("sparse", big);  // sparse: no disk used
  EXPECT_EQ(FileEx::GetSize("sparse"), static_cast<std::int64_t>(big));
  Write("small", "12345");
  EXPECT_EQ(FileEx::GetSize("small"), 5);
}

TEST_F(FileExTest, ReadAllTextDecodes) {
  struct Row {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // Rows with zero bytes pass an explicit length, since a plain literal would end at the first
  // zero. Literals are split before "a" because it is a hex digit and would join the escape. 字 is
  // U+5B57, so 57 5B in little endian. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // U+1F600. The UTF-32 LE mark starts with the UTF-16 LE mark FF FE, so the longer one has to be
  // tried first.
  const std::vector<Row> rows = {
      {"UTF-8", "a字", "a字"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "a字",
       "a字"},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "a\0\x57\x5B",
                   6),
       "a字"},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\x5B\x57", 6), "a字"},
      {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"UTF-32 LE",
       std::string("\xFF\xFE\0\0"
                   "a\0\0\0",
                   8),
       "a"},
      {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0a", 8), "a"},
  };
  for (const Row& r : rows) {
    Write("t.txt", r.bytes);
    EXPECT_EQ(FileEx::ReadAllText("t.txt"), r.text) << r.what;
  }
  // A given encoding decodes the bytes as they are.
  Write("latin1.txt", "caf\xE9");
  // Latin-1 bytes equal their code points, so E9 is appended as U+00E9, which is C3 A9 in UTF-8.
  FileEx::Encoding latin1 = [](std::span<const std::uint8_t> b) {
    std::string out;
    for (std::uint8_t c : b) engine::AppendUtf8(out, c);
    return out;
  };
  EXPECT_EQ(FileEx::ReadAllText("latin1.txt", latin1), "café");
}

TEST_F(FileExTest, WritesMakeTheirFoldersAndLogFailures) {
  FileEx::WriteAllText("a/b/c/t.txt", "字 text");
  EXPECT_EQ(Read("a/b/c/t.txt"), "字 text") << "UTF-8, no byte-order mark";
  FileEx::WriteAllText("a/b/c/t.txt", "x");
  EXPECT_EQ(Read("a/b/c/t.txt"), "x") << "replaced";
  const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
  FileEx::WriteAllBytes("bin/b.dat", bytes);
  EXPECT_EQ(FileEx::ReadAllBytes("bin/b.dat"), bytes);
  EXPECT_TRUE(errors.empty());

  // Under a file, and without a separator: logged, nothing written, nothing thrown.
  Write("afile", "keep");
  FileEx::WriteAllText("afile/x.txt", "lost");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("afile"), std::string::npos) << errors[0];
  FileEx::WriteAllText("plain.txt", "lost");
  // The list was not cleared, so the second entry belongs to "plain.txt".
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_FALSE(fs::exists("plain.txt"));
  EXPECT_EQ(Read("afile"), "keep");
}

TEST_F(FileExTest, DeleteRemovesFilesOnly) {
  Write("f", "x");
  fs::create_directories("d");
  FileEx::Delete("f");
  FileEx::Delete("d");
  // A missing file passes as long as nothing is thrown.
  FileEx::Delete("missing");
  EXPECT_FALSE(fs::exists("f"));
  EXPECT_TRUE(fs::is_directory("d"));
}

}  // namespace
