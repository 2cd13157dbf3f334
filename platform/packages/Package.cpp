/*
 * Opens a zip package from a file, a byte range of a file or a block of memory, and reads its
 * entries through libzip. The three ways in each build a libzip source and meet in Open, which
 * opens the archive, parses the manifest and makes sure that the files it names are present before
 * a Package is handed out. ReadAsset then maps an asset name to its file through the manifest, and
 * ReadEntry does the reading under the package's mutex. Failures come back as null or false, with
 * an error text that starts with the package's origin.
 */
#include "platform/packages/Package.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

namespace packages {

// Owns the archive and the memory it may read from. The destructor body runs before the members
// are destroyed, so the archive is closed while bytes still exists.
struct Package::Zip {
  zip_t* archive = nullptr;
  std::vector<std::uint8_t> bytes;  // backing store of a package opened from memory
  ~Zip() {
    if (archive) zip_discard(archive);
  }
};

namespace {

// Copies the text before zip_error_fini, which may free it. The error is finished afterwards, so
// call this once per error.
std::string ZipErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

// Opens the archive over `source`; on failure the source is freed and `error` says why.
zip_t* OpenSource(zip_source_t* source, std::string& error) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
  if (!archive) {
    zip_source_free(source);
    error = ZipErrorText(&ze);
    return nullptr;
  }
  zip_error_fini(&ze);
  return archive;
}

}  // namespace

Package::Package(std::unique_ptr<Zip> zip, std::string origin)
    : zip_(std::move(zip)), origin_(std::move(origin)) {}

Package::~Package() = default;

std::unique_ptr<Package> Package::OpenFile(const std::string& path, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    return nullptr;
  }
  // Caught here for a clearer message; OpenRange would refuse the length 0 as a bad byte range.
  if (size == 0) {
    error = path + ": not a package: empty file";
    return nullptr;
  }
  return OpenRange(path, 0, static_cast<std::int64_t>(size), error);
}

std::unique_ptr<Package> Package::OpenRange(const std::string& path, std::int64_t offset,
                                            std::int64_t length, std::string& error) {
  std::string origin = path;
  // A range at 100 of 50 bytes is reported as "<path>@100+50"; one that starts at 0 shows the path
  // alone.
  if (offset != 0) origin += "@" + std::to_string(offset) + "+" + std::to_string(length);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = origin + ": " + ec.message();
    return nullptr;
  }
  // Compared without adding: offset + length may not fit in 64 bits.
  if (offset < 0 || length <= 0 || static_cast<std::uintmax_t>(offset) > size ||
      static_cast<std::uintmax_t>(length) > size - static_cast<std::uintmax_t>(offset)) {
    error = origin + ": byte range outside the file of " + std::to_string(size) + " bytes";
    return nullptr;
  }
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* source =
      zip_source_file_create(path.c_str(), static_cast<zip_uint64_t>(offset), length, &ze);
  return Open(std::make_unique<Zip>(), source, ze, std::move(origin), error);
}

std::unique_ptr<Package> Package::OpenBytes(std::vector<std::uint8_t> bytes, std::string origin,
                                            std::string& error) {
  auto zip = std::make_unique<Zip>();
  // The bytes must be in their final place before the source takes their address. Moving the
  // unique_ptr later leaves the Zip, and so the buffer, where it is. The 0 passed to libzip keeps
  // ownership of the buffer here.
  zip->bytes = std::move(bytes);
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* source = zip_source_buffer_create(zip->bytes.data(), zip->bytes.size(), 0, &ze);
  return Open(std::move(zip), source, ze, std::move(origin), error);
}

// Finishes sourceError on both paths, so callers must not. From the moment the archive is open, an
// early return closes it through the destructor of Zip.
std::unique_ptr<Package> Package::Open(std::unique_ptr<Zip> zip, zip_source* source,
                                       zip_error& sourceError, std::string origin,
                                       std::string& error) {
  if (!source) {
    error = origin + ": " + ZipErrorText(&sourceError);
    return nullptr;
  }
  zip_error_fini(&sourceError);
  std::string why;
  zip->archive = OpenSource(source, why);
  if (!zip->archive) {
    error = origin + ": not a package: " + why;
    return nullptr;
  }
  std::unique_ptr<Package> package(new Package(std::move(zip), std::move(origin)));
  std::vector<std::uint8_t> text;
  if (!package->ReadEntry(kManifestName, text, error)) return nullptr;
  auto parsed =
      ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                    package->origin_ + "/" + std::string(kManifestName));
  if (!parsed.ok()) {
    error = parsed.error;
    return nullptr;
  }
  package->manifest_ = std::move(parsed.value);
  for (const AssetEntry& asset : package->manifest_.assets) {
    // Checks only that the entry exists, by exact name; its contents are not read until ReadEntry.
    if (zip_name_locate(package->zip_->archive, asset.file.c_str(), 0) < 0) {
      error = package->origin_ + ": asset \"" + asset.name + "\" names the missing file \"" +
              asset.file + "\"";
      return nullptr;
    }
  }
  return package;
}

// An estimate: it counts capacities, since that is what is allocated, but not libzip's own memory,
// and may count the inline buffer of a short string twice.
std::size_t Package::heldBytes() const {
  std::size_t bytes = sizeof(*this) + sizeof(Zip) + zip_->bytes.capacity() + origin_.capacity() +
                      manifest_.assets.capacity() * sizeof(AssetEntry) +
                      manifest_.dependencies.capacity() * sizeof(std::string);
  for (const AssetEntry& a : manifest_.assets)
    bytes += a.name.capacity() + a.file.capacity() + a.signature.capacity();
  for (const std::string& d : manifest_.dependencies) bytes += d.capacity();
  return bytes;
}

const AssetEntry* Package::mainAsset() const {
  return manifest_.assets.empty() ? nullptr : &manifest_.assets.front();
}

bool Package::ReadAsset(std::string_view name, std::vector<std::uint8_t>& bytes,
                        std::string& error) const {
  const AssetEntry* asset = manifest_.Find(name);
  if (!asset) {
    error = origin_ + ": no asset \"" + std::string(name) + "\"";
    return false;
  }
  return ReadEntry(asset->file, bytes, error);
}

bool Package::ReadEntry(std::string_view entry, std::vector<std::uint8_t>& bytes,
                        std::string& error) const {
  // A libzip archive must not be used by two threads at once, so the lock covers everything from
  // the lookup to zip_fclose.
  std::lock_guard lock(mutex_);
  // libzip wants a NUL-terminated name, which a string_view does not promise.
  std::string name(entry);
  auto fail = [&](const std::string& why) {
    error = origin_ + "/" + name + ": " + why;
    return false;
  };
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip_->archive, name.c_str(), 0, &st) != 0) return fail("missing");
  if (!(st.valid & ZIP_STAT_SIZE)) return fail("unknown size");
  zip_file_t* file = zip_fopen(zip_->archive, name.c_str(), 0);
  if (!file) return fail(zip_strerror(zip_->archive));
  // The size the archive declares is only a claim: the buffer grows with what the entry really
  // gives, so a few damaged bytes cannot ask for gigabytes. The CRC is checked when the end is
  // reached, so the read goes one byte past the declared size; a short, long or failed read is
  // a damaged package.
  constexpr zip_uint64_t kFirstRead = 1 << 16;
  zip_uint64_t got = 0;
  zip_int64_t n = 0;
  do {
    // The + 1 asks for the byte past the declared end. For 200000 declared bytes and full reads,
    // want is 65536, 65536, 68929 and then 1, which returns 0 and ends the loop. An empty entry
    // asks for 1 byte at once.
    const zip_uint64_t left = st.size - std::min(got, st.size) + 1;
    const zip_uint64_t want = std::min(left, std::max(kFirstRead, got));
    bytes.resize(got + want);
    n = zip_fread(file, bytes.data() + got, want);
    if (n > 0) got += static_cast<zip_uint64_t>(n);
  } while (n > 0 && got <= st.size);
  bytes.resize(got);
  const bool ok = n == 0 && got == st.size;
  // Filled in before zip_fclose, because the text from zip_file_strerror belongs to the open file.
  std::string why;
  if (!ok)
    why = n < 0           ? zip_file_strerror(file)
          : got > st.size ? "longer than its declared " + std::to_string(st.size) + " bytes"
                          : "short read";
  zip_fclose(file);
  if (!ok) {
    // Leaves no partial data with the caller. The failures before the first read return without
    // touching bytes.
    bytes.clear();
    return fail(why);
  }
  return true;
}

}  // namespace packages
