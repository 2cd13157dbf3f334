#include "debug/pages/DebugGyroscopeInputInfomationPanel.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

#include "platform/device/Sensors.h"

namespace RJFramework {
namespace {

// The attitude as the engine's Euler angles (about z, then x, then y), each in [0, 360).
glm::vec3 EulerDegrees(const glm::quat& q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
  auto wrap = [](float radians) {
    float d = std::fmod(glm::degrees(radians), 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace

using device::Sensors;

void DebugGyroscopeInputInfomationPanel::DrawContent() {
  BeginPage("<b>Input Gyroscope Information</b>");
  SwitchButtons(Sensors::SetGyroEnabled);
  Row("Enabled:", Sensors::gyroEnabled());
  Row("Update Interval:", Sensors::gyroUpdateInterval());
  Row("Attitude:", EulerDegrees(Sensors::attitude()));
  Row("Gravity:", Sensors::gravity());
  Row("Rotation Rate:", Sensors::rotationRate());
  Row("Rotation Rate Unbiased:", Sensors::rotationRateUnbiased());
  Row("User Acceleration:", Sensors::userAcceleration());
  EndBox();
}

}  // namespace RJFramework
