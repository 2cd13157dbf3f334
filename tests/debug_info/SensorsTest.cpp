/*
 * Checks the sensor switches and readings against a scripted device. Without a script the device
 * is a desktop with no sensors; UseScript puts a phone in its place. A reading stays zero until
 * its service is started or switched on, so the scripted values are all different from zero where
 * a test reads them.
 */
#include "InfoTestSupport.h"
#include "platform/device/Sensors.h"

namespace {

using device::LocationServiceStatus;
using device::Sensors;
using device::SensorScript;

using SensorServices = infotest::InfoTest;

// A device with all five abilities; only the user's leave for the location varies.
SensorScript Phone(bool locationAllowed) {
  SensorScript s;
  s.location = s.accelerometer = s.gyroscope = s.compass = s.vibration = true;
  s.locationEnabledByUser = locationAllowed;
  s.lastLocation = {31.23f, 121.47f, 12.5f, 5, 8, 1700000000.25};
  s.gravity = {0, -1, 0};
  s.magneticHeading = 90;
  return s;
}

TEST_F(SensorServices, ADesktopHasNoneAndItsSwitchesStayOff) {
  EXPECT_FALSE(Sensors::supportsLocationService());
  EXPECT_FALSE(Sensors::supportsGyroscope());
  // Switching on a sensor the device lacks is ignored without an error, whereas starting the
  // location service ends in Failed.
  Sensors::SetGyroEnabled(true);
  Sensors::SetCompassEnabled(true);
  EXPECT_FALSE(Sensors::gyroEnabled());
  EXPECT_FALSE(Sensors::compassEnabled());
  Sensors::StartLocation();
  EXPECT_EQ(Sensors::locationStatus(), LocationServiceStatus::Failed);
}

TEST_F(SensorServices, TheLocationServiceRunsOnlyWithTheUsersLeaveAndReadsOnlyWhileRunning) {
  struct Case {
    bool allowed;
    LocationServiceStatus afterStart;
    float latitude;
  } cases[] = {{true, LocationServiceStatus::Running, 31.23f},
               {false, LocationServiceStatus::Failed, 0}};
  for (const Case& c : cases) {
    // Reset comes before the script so that the second case does not inherit the first one's
    // service state.
    Sensors::Reset();
    Sensors::UseScript(Phone(c.allowed));
    EXPECT_EQ(Sensors::lastLocation().latitude, 0) << "nothing read before the start";
    Sensors::StartLocation();
    EXPECT_EQ(Sensors::locationStatus(), c.afterStart) << "allowed " << c.allowed;
    EXPECT_EQ(Sensors::lastLocation().latitude, c.latitude) << "allowed " << c.allowed;
    Sensors::StopLocation();
    // Stopping leads to Stopped from Running and from Failed alike, and the reading returns to
    // zero.
    EXPECT_EQ(Sensors::locationStatus(), LocationServiceStatus::Stopped);
    EXPECT_EQ(Sensors::lastLocation().latitude, 0);
  }
}

TEST_F(SensorServices, GyroscopeAndCompassReadOnlyWhileSwitchedOn) {
  Sensors::UseScript(Phone(true));
  EXPECT_EQ(Sensors::gravity(), glm::vec3(0));
  Sensors::SetGyroEnabled(true);
  Sensors::SetCompassEnabled(true);
  EXPECT_EQ(Sensors::gravity(), glm::vec3(0, -1, 0));
  EXPECT_EQ(Sensors::magneticHeading(), 90);
  SensorScript noGyro = Phone(true);
  noGyro.gyroscope = false;
  // A new script on a running device turns off just the switch whose sensor is gone.
  Sensors::UseScript(noGyro);
  EXPECT_FALSE(Sensors::gyroEnabled()) << "a device without one has it off";
  EXPECT_TRUE(Sensors::compassEnabled()) << "the other switch is kept";
}

}  // namespace
