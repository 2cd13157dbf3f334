#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace resources {

// Checks that stored packages are whole: a file (or a byte range of one) must have the length
// and MD5 its catalogue entry gives. What was hashed is remembered with the file's size, change
// times and inode, in memory and in a small file of the temporary folder, so an unchanged install
// is not hashed again at the next launch. Losing that file only costs a new hash. Main thread.
class VerifiedFiles {
 public:
  // The bytes the check looks at: the whole file (offset < 0; it must be `length` bytes long)
  // or `length` bytes at `offset`.
  struct Range {
    std::string path;
    std::int64_t offset = -1;
    std::int64_t length = 0;
  };

  // True when the range has `md5`. False with the reason naming the path: missing, shorter or
  // longer than its entry, or other bytes. `fresh` hashes even when the file looks unchanged
  // (code checks this before it runs).
  static bool Check(const Range& range, const std::string& md5, std::string* error,
                    bool fresh = false);

  // Writes results not yet kept (they are written at most once a second while hashing).
  static void Flush();
  // The file the results are kept in; empty: only in memory. Reads what it holds.
  static void SetStore(const std::string& path);
  // Forgets every result (tests, a restart of the resource system).
  static void Reset();

  static constexpr const char* kStoreName = "VerifiedFiles.json";

  // What a file looked like when a range of it was hashed: any write or replacement changes
  // one of these. The store keeps one per range.
  struct Seen {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    std::uint64_t inode = 0;
    std::string md5;
    bool operator==(const Seen&) const = default;
  };
  using Store = std::map<std::string, Seen>;  // by range ("path@offset+length")
  // The store file's text and back. Text that is not a store reads as empty, and an entry of
  // another shape or with a number that does not fit its field is left out: its range is
  // hashed again.
  static Store ParseStore(std::string_view text);
  static std::string StoreText(const Store& store);
};

}  // namespace resources
