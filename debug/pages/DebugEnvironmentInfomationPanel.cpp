#include "debug/pages/DebugEnvironmentInfomationPanel.h"

#include "core/PlayerSettings.h"
#include "platform/device/ApplicationInfo.h"
#include "platform/engine/Application.h"

namespace RJFramework {

using device::ApplicationInfo;

void DebugEnvironmentInfomationPanel::DrawContent() {
  const core::PlayerSettings& settings = core::PlayerSettings::Get();
  BeginPage("<b>Environment Information</b>");
  Row("Product Name:", settings.productName);
  Row("Company Name:", settings.companyName);
  Row("Game Identifier:", settings.applicationIdentifier);
  Row("Application Version:", settings.version);
  Row(std::string(ApplicationInfo::kEngineName) + " Version:", ApplicationInfo::kEngineVersion);
  Row("Platform:", ApplicationInfo::platformName());
  Row("System Language:", ApplicationInfo::systemLanguage());
  Row("Cloud Project Id:", ApplicationInfo::cloudProjectId());
  Row("Build Guid:", ApplicationInfo::buildGUID());
  Row("Target Frame Rate:", engine::Application::targetFrameRate());
  Row("Internet Reachability:", device::Name(ApplicationInfo::internetReachability()));
  Row("Background Loading Priority:", device::Name(ApplicationInfo::backgroundLoadingPriority()));
  Row("Is Playing:", ApplicationInfo::isPlaying());
  Row("Splash Screen Is Finished:", ApplicationInfo::isSplashScreenFinished());
  Row("Run In Background:", ApplicationInfo::runInBackground());
  Row("Install Name:", ApplicationInfo::installerName());
  Row("Install Mode:", device::Name(ApplicationInfo::installMode()));
  Row("Sandbox Type:", device::Name(ApplicationInfo::sandboxType()));
  Row("Is Mobile Platform:", engine::Application::isMobilePlatform());
  Row("Is Console Platform:", ApplicationInfo::isConsolePlatform());
  Row("Is Editor:", engine::Application::isEditor());
  Row("Is Focused:", ApplicationInfo::isFocused());
  EndBox();
}

}  // namespace RJFramework
