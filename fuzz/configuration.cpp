// The client configuration fetched from the configuration endpoint, read by the start module's
// own reader (resource addresses, resource version, the dialog switch).
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "resources/Versions.h"
#include "startup/CheckVersionLogic.h"

// Tags of the private members the readers are reached by (see fuzz::Expose).
namespace fuzz {

struct ConfigurationReader {
  using type = bool (startup::CheckVersionLogic::*)(const std::string&);
  friend type Get(ConfigurationReader);
};

}  // namespace fuzz

template struct fuzz::Expose<fuzz::ConfigurationReader,
                             &startup::CheckVersionLogic::ParseResInfoJsonData>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);
  (void)quiet;
  resources::Versions::Reset();
  startup::CheckVersionLogic logic;
  try {
    (logic.*Get(fuzz::ConfigurationReader{}))(std::string(fuzz::Text(data, size)));
  } catch (const std::exception&) {
    // E.g. a key present with a null value: the check's guard logs it ("Error code 2").
  }
  // Every resource address is built from what was read, whatever it held.
  (void)resources::Versions::GetDownloadURL("Version.json");
  return 0;
}
