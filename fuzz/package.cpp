// A resource package (a zip with manifest.json) as downloaded bytes and as a byte range of a
// file, as the packed in-package file holds it; every asset of an accepted package is read.
//
// Random changes to a zip's bytes almost never give a zip, so the mutator mostly works on the
// archive's structure: it reads the input's central directory into entries (name, method,
// flags, CRC, sizes, stored bytes), changes one thing (an entry's content, name, method, CRC or
// sizes; an entry added, dropped or repeated; the manifest pointed at other files) and writes a
// zip again. A third of the time it changes bytes as libFuzzer does, and an input that is no
// zip it can read gets only that.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/packages/Package.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// Bytes in front of the package inside the file, as cmp.pack has the packages before it.
constexpr std::size_t kRangeOffset = 7;

void ReadEvery(const packages::Package& package) {
  for (const packages::AssetEntry& asset : package.manifest().assets) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!package.ReadAsset(asset.name, bytes, error))
      fuzz::Require(!error.empty() && bytes.empty(), "a failed read says why and gives nothing");
  }
  fuzz::Require(
      package.mainAsset() ==
          (package.manifest().assets.empty() ? nullptr : &package.manifest().assets.front()),
      "the main asset is the first");
}

// One zip entry as the central directory and the local header give it.
struct Entry {
  std::string name;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;            // uncompressed, as declared
  std::vector<std::uint8_t> stored;  // the bytes after the local header, as compressed
};

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void Put(Bytes& out, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The entries of a zip by its central directory; nothing when it has none that reads.
std::optional<std::vector<Entry>> ReadZip(const std::uint8_t* data, std::size_t size) {
  if (size < 22) return std::nullopt;
  std::size_t eocd = size - 22;
  while (Get(data + eocd, 4) != 0x06054b50) {
    if (eocd == 0 || size - eocd > 22 + 0xffff) return std::nullopt;
    --eocd;
  }
  const std::size_t count = Get(data + eocd + 10, 2), start = Get(data + eocd + 16, 4);
  std::vector<Entry> entries;
  for (std::size_t at = start, i = 0; i < count; ++i) {
    if (at + 46 > eocd || Get(data + at, 4) != 0x02014b50) return std::nullopt;
    Entry e;
    e.flags = static_cast<std::uint16_t>(Get(data + at + 8, 2));
    e.method = static_cast<std::uint16_t>(Get(data + at + 10, 2));
    e.crc = Get(data + at + 16, 4);
    const std::size_t compressed = Get(data + at + 20, 4);
    e.size = Get(data + at + 24, 4);
    const std::size_t nameLength = Get(data + at + 28, 2),
                      skip = nameLength + Get(data + at + 30, 2) + Get(data + at + 32, 2);
    const std::size_t local = Get(data + at + 42, 4);
    if (at + 46 + skip > eocd || local + 30 > size) return std::nullopt;
    e.name.assign(reinterpret_cast<const char*>(data + at + 46), nameLength);
    const std::size_t body = local + 30 + Get(data + local + 26, 2) + Get(data + local + 28, 2);
    if (body > size || compressed > size - body) return std::nullopt;
    e.stored.assign(data + body, data + body + compressed);
    entries.push_back(std::move(e));
    at += 46 + skip;
  }
  return entries;
}

Bytes WriteZip(const std::vector<Entry>& entries) {
  Bytes out, directory;
  for (const Entry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    auto header = [&](Bytes& b, bool central) {
      Put(b, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) Put(b, 20, 2);  // made by
      Put(b, 20, 2);               // needed to extract
      Put(b, e.flags, 2);
      Put(b, e.method, 2);
      Put(b, 0, 4);  // time and date
      Put(b, e.crc, 4);
      Put(b, static_cast<std::uint32_t>(e.stored.size()), 4);
      Put(b, e.size, 4);
      Put(b, static_cast<std::uint32_t>(e.name.size()), 2);
      Put(b, 0, 2);  // extra field
      if (central) {
        Put(b, 0, 2);  // comment
        Put(b, 0, 2);  // disk
        Put(b, 0, 2);  // internal attributes
        Put(b, 0, 4);  // external attributes
        Put(b, offset, 4);
      }
      b.insert(b.end(), e.name.begin(), e.name.end());
    };
    header(out, false);
    out.insert(out.end(), e.stored.begin(), e.stored.end());
    header(directory, true);
  }
  const auto start = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);  // disks
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  Put(out, static_cast<std::uint32_t>(directory.size()), 4);
  Put(out, start, 4);
  Put(out, 0, 2);  // comment
  return out;
}

// An entry's content, when its method is one we can undo; nothing otherwise.
std::optional<Bytes> Content(const Entry& e) {
  if (e.method == 0) return e.stored;
  if (e.method != 8) return std::nullopt;
  Bytes out(std::min<std::size_t>(e.size, 1 << 20));
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = const_cast<std::uint8_t*>(e.stored.data());
  z.avail_in = static_cast<uInt>(e.stored.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (result != Z_STREAM_END && result != Z_BUF_ERROR) return std::nullopt;
  return out;
}

// Sets the content the way a packer writes it: compressed by `method` (stored or deflated),
// with its CRC and size.
void SetContent(Entry& e, const Bytes& content, std::uint16_t method) {
  e.method = method;
  e.crc = static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
  e.size = static_cast<std::uint32_t>(content.size());
  if (method == 0) {
    e.stored = content;
    return;
  }
  uLongf length = compressBound(static_cast<uLong>(content.size()));
  Bytes buffer(length);
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<std::uint8_t*>(content.data());
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = buffer.data();
  z.avail_out = static_cast<uInt>(buffer.size());
  deflate(&z, Z_FINISH);
  buffer.resize(z.total_out);
  deflateEnd(&z);
  e.stored = std::move(buffer);
}

// The text of `bytes` changed by libFuzzer's own mutations, at most `limit` bytes long.
Bytes MutateBytes(Bytes bytes, std::size_t limit) {
  const std::size_t size = bytes.size();
  bytes.resize(std::max<std::size_t>(limit, 1));
  bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
  return bytes;
}

// Every file name the manifest mentions and the names the reader looks for.
std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names = {"manifest.json", "", "a/../manifest.json", "/abs"};
  for (const Entry& e : entries) names.push_back(e.name);
  return names;
}

void MutateStructure(std::vector<Entry>& entries, std::minstd_rand& rng, std::size_t limit) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  if (entries.empty()) entries.push_back(Entry{"manifest.json"});
  Entry& e = entries[pick(entries.size())];
  static constexpr std::uint16_t kMethods[] = {0, 8, 1, 9, 12, 14, 93, 95, 99};
  switch (pick(10)) {
    case 0:
    case 1:
    case 2: {  // the content (the manifest's text most often), written consistently
      Entry& target = pick(2) ? entries.front() : e;
      const Bytes content = Content(target).value_or(Bytes{});
      SetContent(target, MutateBytes(content, std::min<std::size_t>(limit, content.size() + 64)),
                 pick(2) ? 8 : 0);
      break;
    }
    case 3:  // another name, one of the others or changed
      if (pick(2)) {
        const auto names = Names(entries);
        e.name = names[pick(names.size())];
      } else {
        const Bytes name = MutateBytes(Bytes(e.name.begin(), e.name.end()), e.name.size() + 8);
        e.name.assign(name.begin(), name.end());
      }
      break;
    case 4:  // another method for the same stored bytes
      e.method = kMethods[pick(std::size(kMethods))];
      break;
    case 5:  // a CRC or a size that is not the content's
      switch (pick(4)) {
        case 0:
          e.crc ^= 1u << pick(32);
          break;
        case 1:
          e.size = static_cast<std::uint32_t>(rng());
          break;
        case 2:
          e.size += static_cast<std::uint32_t>(pick(3)) - 1;
          break;
        default:
          e.size = 0xffffffff;
          break;
      }
      break;
    case 6:  // flags: encrypted, data descriptor, UTF-8 names
      e.flags ^= static_cast<std::uint16_t>(std::array<int, 4>{1, 8, 0x800, 0x40}[pick(4)]);
      break;
    case 7:  // one entry more: a copy, or an asset file the manifest may name
      if (pick(2)) {
        entries.push_back(e);
      } else {
        Entry added;
        added.name = Names(entries)[pick(entries.size() + 4)] + (pick(2) ? "" : ".json");
        SetContent(added, MutateBytes(Bytes{'{', '}'}, 64), pick(2) ? 8 : 0);
        entries.push_back(std::move(added));
      }
      break;
    case 8:  // one entry less
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(pick(entries.size())));
      break;
    default:  // another order
      std::shuffle(entries.begin(), entries.end(), rng);
      break;
  }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  auto entries = ReadZip(data, size);
  if (!entries || rng() % 3 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  MutateStructure(*entries, rng, maxSize);
  const Bytes zip = WriteZip(*entries);
  if (zip.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, zip.data(), zip.size());
  return zip.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using packages::Package;
  std::string error;
  if (auto package = Package::OpenBytes({data, data + size}, "downloaded.zip", error))
    ReadEvery(*package);
  else
    fuzz::Require(!error.empty(), "a refused package says why");

  static fuzz::MemoryFile file("package-range");
  const std::string prefix(kRangeOffset, 'x'), suffix = "trailing";
  const std::string& path = file.Write(prefix + std::string(fuzz::Text(data, size)) + suffix);
  error.clear();
  if (auto package = Package::OpenRange(path, kRangeOffset, static_cast<std::int64_t>(size), error))
    ReadEvery(*package);
  else
    fuzz::Require(!error.empty(), "a refused range says why");
  return 0;
}
