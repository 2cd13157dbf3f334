#include "MessageLogFixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "debug/pages/AgreementTools.h"
#include "platform/engine/Application.h"

namespace messagelogtest {

using Message::Agreement::AgreementTools;

std::chrono::system_clock::time_point FixedNow() {
  return std::chrono::system_clock::from_time_t(1798397844);
}

FixedLocalClock::FixedLocalClock() {
  // The value is copied before setenv, which may invalidate the pointer from getenv.
  if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  setenv("TZ", "UTC", 1);
  tzset();
  AgreementTools::SetClock(FixedNow);
}

FixedLocalClock::~FixedLocalClock() {
  AgreementTools::SetClock(nullptr);
  // A TZ that was not set before is removed again, since an empty one would mean something else.
  if (savedTz_)
    setenv("TZ", savedTz_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

PageOnTempFolder::PageOnTempFolder()
    : savedFolders_{engine::Application::persistentDataPath(),
                    engine::Application::temporaryCachePath(),
                    engine::Application::readOnlyDataPath()} {
  // The folders are switched before the page is made, so that it does not touch the real ones.
  engine::Application::SetFolders(dir.str(), dir.str(), dir.str());
  page = std::make_unique<Message::Agreement::DebugAgreementPanel>();
  page->Clear();
}

PageOnTempFolder::~PageOnTempFolder() {
  // A test may have released the page already.
  if (page) page->Clear();
  page.reset();
  engine::Application::SetFolders(savedFolders_[0], savedFolders_[1], savedFolders_[2]);
}

std::string PageOnTempFolder::ReadSave() const {
  // Without a save file the result is an empty text.
  std::ifstream in(dir / ("DebugTool/" + std::string(kSaveName)), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace messagelogtest
