/*
 * Runs the folder operations Move, Copy, CreateDirectory, CreateDirectoryForFile, IsEmpty and
 * Delete against a real file system. FolderTest makes a temporary folder the working folder, so
 * relative paths such as "a/f.txt" resolve inside it. Write builds the starting tree, the
 * operation runs, and Read or std::filesystem queries look at what is left. Read returns an empty
 * string for a file it cannot open, so files whose survival is checked through it hold some text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HelpersTestSupport.h"
#include "debug/loaded/DirectoryEx.h"

namespace {

namespace fs = std::filesystem;
using RJFramework::DirectoryEx;

class DirectoryExTest : public helperstest::FolderTest {};

TEST_F(DirectoryExTest, MoveOntoTheSameFolderChangesNothing) {
  Write("a/f.txt", "keep");
  fs::create_symlink("a", "link");
  // A Move that cleared the destination first would delete its own source here. "link" and the
  // absolute path name the folder by unrelated texts, so comparing the two strings is not enough
  // to notice it.
  const std::string same[] = {"a", "./a", "a/", "a/.", "link", (dir_.path() / "a").string()};
  for (const std::string& dst : same) {
    SCOPED_TRACE(dst);
    DirectoryEx::Move("a", dst);
    EXPECT_EQ(Read("a/f.txt"), "keep");
  }
}

TEST_F(DirectoryExTest, MoveIntoItselfOrOntoItsParentFailsBeforeDeleting) {
  Write("a/sub/f.txt", "keep");
  Write("a/g.txt", "keep");
  // "a/new" and "a/sub/deeper" do not exist yet, so the refusal cannot depend on finding the
  // destination on disk.
  for (const char* dst : {"a/sub", "a/new", "./a/sub/deeper"}) {
    SCOPED_TRACE(dst);
    EXPECT_THROW(DirectoryEx::Move("a", dst), fs::filesystem_error);
  }
  // The other direction: replacing "a" would delete "a/sub", the source itself, and "a/g.txt" with
  // it.
  EXPECT_THROW(DirectoryEx::Move("a/sub", "a"), fs::filesystem_error);
  EXPECT_EQ(Read("a/sub/f.txt"), "keep");
  EXPECT_EQ(Read("a/g.txt"), "keep");
}

TEST_F(DirectoryExTest, MoveReplacesTheDestination) {
  Write("src/x/f.txt", "new");
  Write("dst/old.txt", "old");
  DirectoryEx::Move("src", "dst");
  EXPECT_EQ(Read("dst/x/f.txt"), "new");
  EXPECT_FALSE(fs::exists("dst/old.txt"));
  EXPECT_FALSE(fs::exists("src"));
  // From a missing source: the destination stays.
  DirectoryEx::Move("gone", "dst");
  EXPECT_EQ(Read("dst/x/f.txt"), "new");
}

TEST_F(DirectoryExTest, CopyCopiesEveryFileWithOneSeparatorAtTheJoin) {
  struct Row {
    const char* src;
    const char* dst;
  };
  // The trailing separator is on neither side, on both, on the source only, and on the destination
  // only.
  const Row rows[] = {{"src", "out1"}, {"src/", "out2/"}, {"src/", "out3"}, {"src", "out4/"}};
  Write("src/a.txt", "a");
  Write("src/noext", "n");
  Write("src/d/e/b.bin", "b");
  fs::create_directories("src/empty");
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.src) + " -> " + r.dst);
    DirectoryEx::Copy(r.src, r.dst);
    // lexically_normal keeps a trailing separator ("out2/" stays "out2/"), so it is taken off
    // before names are appended.
    std::string out = fs::path(r.dst).lexically_normal().string();
    if (out.back() == '/') out.pop_back();
    EXPECT_EQ(Read(out + "/a.txt"), "a");
    EXPECT_EQ(Read(out + "/noext"), "n");
    EXPECT_EQ(Read(out + "/d/e/b.bin"), "b");
    EXPECT_FALSE(fs::exists(out + "/empty")) << "empty folders are not copied";
  }
  DirectoryEx::Copy("missing", "out5");
  EXPECT_FALSE(fs::exists("out5"));
}

TEST_F(DirectoryExTest, CopyIntoItsOwnSubfolderCopiesEachFileOnce) {
  Write("a/f.txt", "f");
  // The destination lies inside the source. A walk that picked up its own output would meet
  // a/copy/f.txt and go on to make a/copy/copy/f.txt.
  DirectoryEx::Copy("a", "a/copy");
  EXPECT_EQ(Read("a/copy/f.txt"), "f");
  EXPECT_FALSE(fs::exists("a/copy/copy"));
}

TEST_F(DirectoryExTest, CreateDeleteAndIsEmpty) {
  DirectoryEx::CreateDirectory("x/y/z");
  EXPECT_TRUE(fs::is_directory("x/y/z"));
  DirectoryEx::CreateDirectory("x/y/z");  // exists: nothing
  DirectoryEx::CreateDirectoryForFile("p/q/file.txt");
  EXPECT_TRUE(fs::is_directory("p/q"));
  EXPECT_FALSE(fs::exists("p/q/file.txt"));
  EXPECT_THROW(DirectoryEx::CreateDirectoryForFile("file.txt"), fs::filesystem_error)
      << "the empty folder name";
  EXPECT_THROW(DirectoryEx::CreateDirectory(""), fs::filesystem_error);

  // False has two meanings, missing or holding something, so it does not prove that the folder
  // exists.
  EXPECT_FALSE(DirectoryEx::IsEmpty("missing"));
  EXPECT_TRUE(DirectoryEx::IsEmpty("x/y/z"));
  EXPECT_FALSE(DirectoryEx::IsEmpty("x/y")) << "holds a folder";
  Write("w/f", "");
  EXPECT_FALSE(DirectoryEx::IsEmpty("w")) << "holds a file";

  EXPECT_THROW(DirectoryEx::Delete("x", false), fs::filesystem_error) << "not empty";
  EXPECT_TRUE(fs::exists("x/y/z"));
  // Without the recursive flag only an empty folder goes: "x" was refused above, while "x/y/z"
  // holds nothing and is removed.
  DirectoryEx::Delete("x/y/z", false);
  EXPECT_FALSE(fs::exists("x/y/z"));
  DirectoryEx::Delete("x", true);
  EXPECT_FALSE(fs::exists("x"));
  DirectoryEx::Delete("w/f", true);  // a file is no folder
  EXPECT_TRUE(fs::exists("w/f"));
  DirectoryEx::Delete("missing", true);
}

}  // namespace
