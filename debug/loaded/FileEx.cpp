#include "debug/loaded/FileEx.h"
#include "platform/engine/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "debug/loaded/DirectoryEx.h"
#include "platform/engine/EngineLog.h"

namespace fs = std::filesystem;

namespace RJFramework {

namespace {

fs::path ToPath(std::string_view text) {
  return fs::path(std::string(text));
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

// Deletes what stands at the destination, unless it is the source under another name; false
// when it is.
bool ClearDestination(const fs::path& src, const fs::path& dst) {
  if (!IsFile(dst)) return true;
  if (fs::equivalent(src, dst)) return false;  // "./a", a link or a hard link to the source
  fs::remove(dst);
  return true;
}

// Copy and Move: the source onto a cleared destination in an existing folder.
template <class Op>
void Transfer(std::string_view srcFile, std::string_view dstFile, Op op) {
  fs::path src = ToPath(srcFile), dst = ToPath(dstFile);
  if (srcFile == dstFile || !IsFile(src)) return;
  if (!ClearDestination(src, dst)) return;
  DirectoryEx::CreateDirectoryForFile(dstFile);
  op(src, dst);
}

std::string FromUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  auto unit = [&](std::size_t i) -> char32_t {
    return bigEndian ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]);
  };
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    engine::AppendUtf8(out, c);
  }
  if (b.size() % 2) engine::AppendUtf8(out, 0xFFFD);
  return out;
}

std::string FromUtf32(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
    char32_t c = bigEndian ? (char32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3])
                           : (char32_t(b[i + 3]) << 24 | b[i + 2] << 16 | b[i + 1] << 8 | b[i]);
    engine::AppendUtf8(out, c);
  }
  if (b.size() % 4) engine::AppendUtf8(out, 0xFFFD);
  return out;
}

// UTF-8 unless a byte-order mark names another Unicode form; the mark is not part of the text.
std::string DecodeWithMark(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> mark) {
    return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
  };
  if (starts({0xEF, 0xBB, 0xBF})) return std::string(b.begin() + 3, b.end());
  if (starts({0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(b.subspan(4), false);
  if (starts({0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(b.subspan(4), true);
  if (starts({0xFF, 0xFE})) return FromUtf16(b.subspan(2), false);
  if (starts({0xFE, 0xFF})) return FromUtf16(b.subspan(2), true);
  return std::string(b.begin(), b.end());
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  auto fail = [&](int err) {
    throw fs::filesystem_error("cannot write file", fs::path(path),
                               std::error_code(err, std::generic_category()));
  };
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail(errno);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    int err = errno;
    std::fclose(f);
    fail(err);
  }
  if (std::fclose(f) != 0) fail(errno);  // a full disk may show only here
}

}  // namespace

void FileEx::Delete(std::string_view path) {
  fs::path p = ToPath(path);
  if (IsFile(p)) fs::remove(p);
}

void FileEx::Copy(std::string_view srcFile, std::string_view dstFile) {
  Transfer(srcFile, dstFile,
           [](const fs::path& src, const fs::path& dst) { fs::copy_file(src, dst); });
}

void FileEx::Move(std::string_view srcFile, std::string_view dstFile) {
  Transfer(srcFile, dstFile,
           [](const fs::path& src, const fs::path& dst) { fs::rename(src, dst); });
}

std::int64_t FileEx::GetSize(std::string_view path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(ToPath(path), ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

std::unique_ptr<std::istream> FileEx::OpenRead(std::string_view path) {
  fs::path p = ToPath(path);
  if (fs::is_directory(p)) return nullptr;  // a folder opens as a stream that cannot be read
  auto in = std::make_unique<std::ifstream>(p, std::ios::binary);
  if (!in->is_open()) return nullptr;
  return in;
}

std::optional<std::vector<std::uint8_t>> FileEx::ReadAllBytes(std::string_view path) {
  auto in = OpenRead(path);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buffer[64 * 1024];
  while (in->read(buffer, sizeof buffer) || in->gcount() > 0)
    bytes.insert(bytes.end(), buffer, buffer + in->gcount());
  if (in->bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> FileEx::ReadAllText(std::string_view path, const Encoding& encoding) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  try {
    return encoding ? encoding(*bytes) : DecodeWithMark(*bytes);
  } catch (const std::exception&) {
    return std::nullopt;  // a decoder that rejects the bytes is a failed read
  }
}

void FileEx::WriteAllBytes(std::string_view path, std::span<const std::uint8_t> bytes) {
  try {
    DirectoryEx::CreateDirectoryForFile(path);
    WriteFile(std::string(path), bytes);
  } catch (const std::exception& e) {
    engine::EngineLog::Error("FileEx.WriteAllBytes " + std::string(path) + ": " + e.what());
  }
}

void FileEx::WriteAllText(std::string_view path, std::string_view text) {
  WriteAllBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace RJFramework
