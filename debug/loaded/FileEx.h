#pragma once

// File operations for loaded code. Reads never fail: they give 0 or nothing. Writes never
// throw: a failure goes to the engine log as an error. The others pass the file system's
// errors on as std::filesystem::filesystem_error.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RJFramework {

class FileEx {
 public:
  // Decodes a file's bytes into UTF-8 text.
  using Encoding = std::function<std::string(std::span<const std::uint8_t>)>;

  static void Delete(std::string_view path);
  // Replace an existing destination and create its folder. Nothing for a missing source or a
  // destination that is the source itself (by the file system's identity, not by text).
  static void Copy(std::string_view srcFile, std::string_view dstFile);
  static void Move(std::string_view srcFile, std::string_view dstFile);

  // 64-bit: files of 2 GiB and more are common on phones (packages, captures).
  static std::int64_t GetSize(std::string_view path);
  // Binary, read-only; nullptr when the file cannot be opened.
  static std::unique_ptr<std::istream> OpenRead(std::string_view path);
  static std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view path);
  // Without an encoding: UTF-8, or UTF-16 / UTF-32 when a byte-order mark says so.
  static std::optional<std::string> ReadAllText(std::string_view path,
                                                const Encoding& encoding = {});
  // Create the file's folder, then replace the file.
  static void WriteAllBytes(std::string_view path, std::span<const std::uint8_t> bytes);
  // UTF-8 without a byte-order mark.
  static void WriteAllText(std::string_view path, std::string_view text);
};

}  // namespace RJFramework
