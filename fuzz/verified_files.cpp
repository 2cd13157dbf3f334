// "VerifiedFiles.json" of the temporary folder: what the size check remembers of each hashed
// range. Read, written and read again it is the same; read by the check itself (SetStore), an
// entry that does not describe the file as it is now is not trusted.
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "resources/VerifiedFiles.h"

namespace {

using resources::VerifiedFiles;

// The store and one package it may speak of.
struct Folder {
  fuzz::TempFolder folder{"verified-files"};
  std::string store = folder / VerifiedFiles::kStoreName;
  std::string package = folder / "a.zip";
  Folder() { std::ofstream(package) << "twelve bytes"; }
};

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fuzz::Require(static_cast<bool>(out), "write the store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);
  (void)quiet;
  static Folder folder;
  const VerifiedFiles::Store read = VerifiedFiles::ParseStore(fuzz::Text(data, size));
  const std::string text = VerifiedFiles::StoreText(read);
  fuzz::Require(VerifiedFiles::ParseStore(text) == read, "store round trip");

  WriteFile(folder.store, fuzz::Text(data, size));
  VerifiedFiles::SetStore(folder.store);
  const VerifiedFiles::Range range{folder.package, -1, 12};
  std::string error;
  fuzz::Require(!VerifiedFiles::Check(range, "00000000000000000000000000000000", &error) &&
                    error.find(folder.package) != std::string::npos,
                "other bytes fail, naming the file");
  fuzz::Require(VerifiedFiles::Check(range, "c91fa94e14cf2fa5474beceff788c0dc", &error),
                "its own bytes pass");
  VerifiedFiles::Reset();
  return 0;
}
