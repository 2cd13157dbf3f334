#pragma once

// The device's sensor services: location, accelerometer, gyroscope and compass, and the
// vibration motor. A desktop has none of them and says so. A phone's services, or a script in
// tests and tools, feed the readings through UseScript: the script is an input of the engine,
// like the channel-SDK simulator behind the Android bridge.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace device {

enum class LocationServiceStatus { Stopped = 0, Initializing = 1, Running = 2, Failed = 3 };
enum class DeviceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

std::string_view Name(LocationServiceStatus v);
std::string_view Name(DeviceOrientation v);

struct LocationInfo {
  float latitude = 0, longitude = 0, altitude = 0;
  float horizontalAccuracy = 0, verticalAccuracy = 0;
  double timestamp = 0;  // seconds since 1970
};

struct AccelerationEvent {
  glm::vec3 acceleration{0};
  float deltaTime = 0;  // the time span the reading covers
};

// What the sensors have and read. Facilities off mean the device has no such sensor.
struct SensorScript {
  bool location = false;
  bool accelerometer = false;
  bool gyroscope = false;
  bool compass = false;
  bool vibration = false;

  bool locationEnabledByUser = false;
  LocationInfo lastLocation;

  glm::vec3 acceleration{0};
  std::vector<AccelerationEvent> accelerationEvents;  // this frame's
  DeviceOrientation orientation = DeviceOrientation::Unknown;

  float gyroUpdateInterval = 0;  // seconds
  glm::quat attitude{1, 0, 0, 0};
  glm::vec3 gravity{0}, rotationRate{0}, rotationRateUnbiased{0}, userAcceleration{0};

  float headingAccuracy = 0, magneticHeading = 0, trueHeading = 0;
  glm::vec3 rawVector{0};  // microtesla
  double compassTimestamp = 0;
};

class Sensors {
 public:
  // Replaces what the sensors have and read; switches and the location service are kept.
  static void UseScript(SensorScript script);
  // The desktop again: no sensors, every switch off, the location service stopped.
  static void Reset();

  static bool supportsLocationService();
  static bool supportsAccelerometer();
  static bool supportsGyroscope();
  static bool supportsVibration();

  // Location. Starting needs the user's leave: without it the service fails. Readings are
  // those of a running service only.
  static bool locationEnabledByUser();
  static LocationServiceStatus locationStatus();
  static void StartLocation();
  static void StopLocation();
  static LocationInfo lastLocation();

  static glm::vec3 acceleration();
  static const std::vector<AccelerationEvent>& accelerationEvents();
  static DeviceOrientation deviceOrientation();
  // Whether readings follow the screen's orientation.
  static bool compensateSensors();
  static void SetCompensateSensors(bool on);

  // Gyroscope: it stays off on a device without one; readings are zero while it is off.
  static bool gyroEnabled();
  static void SetGyroEnabled(bool on);
  static float gyroUpdateInterval();
  static glm::quat attitude();
  static glm::vec3 gravity();
  static glm::vec3 rotationRate();
  static glm::vec3 rotationRateUnbiased();
  static glm::vec3 userAcceleration();

  // Compass, the same way.
  static bool compassEnabled();
  static void SetCompassEnabled(bool on);
  static float headingAccuracy();
  static float magneticHeading();
  static glm::vec3 rawVector();
  static double compassTimestamp();
  static float trueHeading();
};

}  // namespace device
