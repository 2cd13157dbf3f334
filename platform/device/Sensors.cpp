/*
 * Serves sensor readings out of one process-wide State, which holds the current script beside the
 * switches the application sets. A reading passes through only when its facility is there and, for
 * location, gyroscope and compass, when the service is running or switched on; otherwise the
 * caller gets a neutral value. UseScript swaps the script under the switches, while Reset puts
 * back both.
 */
#include "platform/device/Sensors.h"

namespace device {
namespace {

struct State {
  SensorScript script;
  LocationServiceStatus location = LocationServiceStatus::Stopped;
  bool gyro = false;
  bool compass = false;
  bool compensate = true;
};

State& state() {
  static State s;
  return s;
}

const SensorScript& script() {
  return state().script;
}

// The switch alone is not enough: it outlives a change of script, so the current script must have
// the sensor too. A switch left on reads as off under a script without a gyroscope and as on again
// under a later one that has it.
bool gyroOn() {
  return state().gyro && script().gyroscope;
}

bool compassOn() {
  return state().compass && script().compass;
}

}  // namespace

std::string_view Name(LocationServiceStatus v) {
  switch (v) {
    case LocationServiceStatus::Initializing:
      return "Initializing";
    case LocationServiceStatus::Running:
      return "Running";
    case LocationServiceStatus::Failed:
      return "Failed";
    default:
      return "Stopped";
  }
}

std::string_view Name(DeviceOrientation v) {
  switch (v) {
    case DeviceOrientation::Portrait:
      return "Portrait";
    case DeviceOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case DeviceOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case DeviceOrientation::LandscapeRight:
      return "LandscapeRight";
    case DeviceOrientation::FaceUp:
      return "FaceUp";
    case DeviceOrientation::FaceDown:
      return "FaceDown";
    default:
      return "Unknown";
  }
}

void Sensors::UseScript(SensorScript s) {
  state().script = std::move(s);
  // A service the new script cannot run any more stops.
  if (!script().location && state().location == LocationServiceStatus::Running)
    state().location = LocationServiceStatus::Stopped;
}

void Sensors::Reset() {
  // A fresh State also sets compensate back to true and drops the script's readings.
  state() = State{};
}

bool Sensors::supportsLocationService() {
  return script().location;
}
bool Sensors::supportsAccelerometer() {
  return script().accelerometer;
}
bool Sensors::supportsGyroscope() {
  return script().gyroscope;
}
bool Sensors::supportsVibration() {
  return script().vibration;
}

bool Sensors::locationEnabledByUser() {
  return script().location && script().locationEnabledByUser;
}

LocationServiceStatus Sensors::locationStatus() {
  return state().location;
}

void Sensors::StartLocation() {
  // The service goes straight to Running or Failed and never passes through Initializing. Leave is
  // checked only here, so after a failure StartLocation must be called again once the script
  // grants it.
  state().location =
      locationEnabledByUser() ? LocationServiceStatus::Running : LocationServiceStatus::Failed;
}

void Sensors::StopLocation() {
  state().location = LocationServiceStatus::Stopped;
}

LocationInfo Sensors::lastLocation() {
  // All zeros unless running. Zero latitude and longitude are also a real place, so callers tell
  // the two apart by locationStatus().
  return state().location == LocationServiceStatus::Running ? script().lastLocation
                                                            : LocationInfo{};
}

glm::vec3 Sensors::acceleration() {
  return script().accelerometer ? script().acceleration : glm::vec3(0);
}

const std::vector<AccelerationEvent>& Sensors::accelerationEvents() {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<AccelerationEvent> none;
  return script().accelerometer ? script().accelerationEvents : none;
}

DeviceOrientation Sensors::deviceOrientation() {
  // Not tied to any facility flag: the script's orientation is given even without an
  // accelerometer.
  return script().orientation;
}

bool Sensors::compensateSensors() {
  return state().compensate;
}
void Sensors::SetCompensateSensors(bool on) {
  state().compensate = on;
}

bool Sensors::gyroEnabled() {
  return gyroOn();
}
void Sensors::SetGyroEnabled(bool on) {
  // A request on a device without the sensor is stored as off, so a later script that brings a
  // gyroscope does not find it switched on.
  state().gyro = on && script().gyroscope;
}
float Sensors::gyroUpdateInterval() {
  return gyroOn() ? script().gyroUpdateInterval : 0.0f;
}
glm::quat Sensors::attitude() {
  // glm's constructor takes w first, so this is the identity rotation, not a zero quaternion.
  return gyroOn() ? script().attitude : glm::quat(1, 0, 0, 0);
}
glm::vec3 Sensors::gravity() {
  return gyroOn() ? script().gravity : glm::vec3(0);
}
glm::vec3 Sensors::rotationRate() {
  return gyroOn() ? script().rotationRate : glm::vec3(0);
}
glm::vec3 Sensors::rotationRateUnbiased() {
  return gyroOn() ? script().rotationRateUnbiased : glm::vec3(0);
}
glm::vec3 Sensors::userAcceleration() {
  return gyroOn() ? script().userAcceleration : glm::vec3(0);
}

bool Sensors::compassEnabled() {
  return compassOn();
}
void Sensors::SetCompassEnabled(bool on) {
  state().compass = on && script().compass;
}
float Sensors::headingAccuracy() {
  return compassOn() ? script().headingAccuracy : 0.0f;
}
float Sensors::magneticHeading() {
  return compassOn() ? script().magneticHeading : 0.0f;
}
glm::vec3 Sensors::rawVector() {
  return compassOn() ? script().rawVector : glm::vec3(0);
}
double Sensors::compassTimestamp() {
  return compassOn() ? script().compassTimestamp : 0.0;
}
float Sensors::trueHeading() {
  return compassOn() ? script().trueHeading : 0.0f;
}

}  // namespace device
