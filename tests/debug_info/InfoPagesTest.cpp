/*
 * Shows the debug window's information pages one at a time and compares their rows with known
 * device, input, time and scene state. A test first sets that state through a sensor script,
 * machine files, queued input or engine calls, then shows a page and reads the row values from the
 * GUI trace. Several tests change the state afterwards and only run further frames, which proves
 * that the page reads it again in every pass instead of keeping a copy. The last tests check the
 * layout: column positions and the line of switch buttons.
 */
#include <functional>

#include "PageTestSupport.h"
#include "core/PlayerSettings.h"
#include "debug/pages/DebugAccelerationInputInfomationPanel.h"
#include "debug/pages/DebugCompassInputInfomationPanel.h"
#include "debug/pages/DebugEnvironmentInfomationPanel.h"
#include "debug/pages/DebugGraphicsInfomationPanel.h"
#include "debug/pages/DebugGyroscopeInputInfomationPanel.h"
#include "debug/pages/DebugLocationInputInfomationPanel.h"
#include "debug/pages/DebugPathInfomationPanel.h"
#include "debug/pages/DebugQualityInfomationPanel.h"
#include "debug/pages/DebugSceneInfomationPanel.h"
#include "debug/pages/DebugScreenInfomationPanel.h"
#include "debug/pages/DebugSummaryInputInfomationPanel.h"
#include "debug/pages/DebugSystemInfomationPanel.h"
#include "debug/pages/DebugTimeInfomationPanel.h"
#include "debug/pages/DebugTouchInputInfomationPanel.h"
#include "platform/device/Sensors.h"
#include "platform/device/SystemInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace {

using namespace RJFramework;
using infotest::PageTest;

using InfoPages = PageTest;

// Builds a device with every sensor present. Whether location is supported and whether the user
// allows it are separate flags, so a test can have the sensor and still be refused.
device::SensorScript Phone(bool locationAllowed) {
  device::SensorScript s;
  s.location = s.accelerometer = s.gyroscope = s.compass = s.vibration = true;
  s.locationEnabledByUser = locationAllowed;
  // The latitude 31.25 and the timestamp 1700000000.25 have exact binary forms, so the location
  // test can compare their printed text without rounding trouble.
  s.lastLocation = {31.25f, 121.5f, 12.5f, 5, 8, 1700000000.25};
  s.acceleration = {0, -1, 0};
  // Two samples, so that the page has to join several events in one row and not just print a
  // single one.
  s.accelerationEvents = {{{0, -1, 0}, 0.02f}, {{0.5f, -1, 0}, 0.02f}};
  s.gyroUpdateInterval = 0.1f;
  // A quarter turn about y after 30 degrees back about x: the angles wrap into [0, 360).
  s.attitude = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
               glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0));
  s.gravity = {0, -1, 0};
  s.magneticHeading = 90;
  s.rawVector = {10, 20, 30};
  return s;
}

// Show is a template and needs the page's type at compile time, so the table keeps a function for
// each page that makes the call. The test is passed in as an argument because the lambdas capture
// nothing.
struct PageRows {
  const char* page;
  std::function<void(PageTest&)> show;
  std::vector<std::string> labels;  // the title, then every row in order
};

// Every page's title and rows, as the debug window shows them.
TEST_F(InfoPages, EveryPageDrawsItsTitleAndRowsInOrder) {
  // Location must be allowed here: when the user refuses it, the location page leaves out rows
  // such as "Latitude:" and its list below would not match.
  device::Sensors::UseScript(Phone(true));
  const std::vector<PageRows> pages = {
      {"system",
       [](PageTest& t) { t.Show<DebugSystemInfomationPanel>(); },
       {"<b>System Information</b>", "Device Unique ID:", "Device Name:", "Device Type:",
        "Device Model:", "Processor Type:", "Processor Count:", "Processor Frequency:",
        "Memory Size:", "Operating System Family:", "Operating System:", "Battery Status:",
        "Battery Level:", "Supports Audio:", "Supports Location Service:",
        "Supports Accelerometer:", "Supports Gyroscope:", "Supports Vibration:"}},
      {"environment",
       [](PageTest& t) { t.Show<DebugEnvironmentInfomationPanel>(); },
       {"<b>Environment Information</b>",
        "Product Name:",
        "Company Name:",
        "Game Identifier:",
        "Application Version:",
        "Wrenhold Platform Version:",
        "Platform:",
        "System Language:",
        "Cloud Project Id:",
        "Build Guid:",
        "Target Frame Rate:",
        "Internet Reachability:",
        "Background Loading Priority:",
        "Is Playing:",
        "Splash Screen Is Finished:",
        "Run In Background:",
        "Install Name:",
        "Install Mode:",
        "Sandbox Type:",
        "Is Mobile Platform:",
        "Is Console Platform:",
        "Is Editor:",
        "Is Focused:"}},
      {"screen",
       [](PageTest& t) { t.Show<DebugScreenInfomationPanel>(); },
       {"<b>Screen Information</b>", "Current Resolution", "Screen Width", "Screen Height",
        "Screen DPI", "Screen Orientation", "Is Full Screen", "Sleep Timeout", "Cursor Visible",
        "Cursor Lock State", "Auto Landscape Left", "Auto Landscape Right", "Auto Portrait",
        "Auto Portrait Upside Down", "Support Resolutions"}},
      {"graphics",
       [](PageTest& t) { t.Show<DebugGraphicsInfomationPanel>(); },
       {"<b>Graphics Information</b>",
        "Device ID:",
        "Device Name:",
        "Device Vendor ID:",
        "Device Vendor:",
        "Device Type:",
        "Device Version:",
        "Memory Size:",
        "Multi Threaded:",
        "Shader Level:",
        "NPOT Support:",
        "Max Texture Size:",
        "Max Cubemap Size:",
        "Copy Texture Support:",
        "Supported Render Target Count:",
        "Supports Sparse Textures:",
        "Supports 3D Textures:",
        "Supports 3D Render Textures:",
        "Supports 2D Array Textures:",
        "Supports Shadows:",
        "Supports Raw Shadow Depth Sampling:",
        "Supports Compute Shader:",
        "Supports Instancing:",
        "Supports Cubemap Array Textures:",
        "Supports Motion Vectors:",
        "Graphics UV Starts At Top:",
        "Uses Reversed ZBuffer:"}},
      {"input summary",
       [](PageTest& t) { t.Show<DebugSummaryInputInfomationPanel>(); },
       {"<b>Input Summary Information</b>", "Back Button Leaves App:", "Device Orientation:",
        "Mouse Present:", "Mouse Position:", "Mouse Scroll Delta:", "Any Key:", "Any Key Down:",
        "Input String:", "IME Is Selected:", "IME Composition Mode:", "Compensate Sensors:",
        "Composition Cursor Position:", "Composition String:"}},
      {"touch",
       [](PageTest& t) { t.Show<DebugTouchInputInfomationPanel>(); },
       {"<b>Input Touch Information</b>",
        "Touch Supported:", "Touch Pressure Supported:", "Stylus Touch Supported:",
        "Simulate Mouse With Touches:", "Multi Touch Enabled:", "Touch Count:", "Touches:"}},
      {"location",
       [](PageTest& t) { t.Show<DebugLocationInputInfomationPanel>(); },
       {"<b>Input Location Information</b>",
        "Is Enabled By User:", "Status:", "Horizontal Accuracy:", "Vertical Accuracy:",
        "Longitude:", "Latitude:", "Altitude:", "Timestamp:"}},
      {"acceleration",
       [](PageTest& t) { t.Show<DebugAccelerationInputInfomationPanel>(); },
       {"<b>Input Acceleration Information</b>",
        "Acceleration:", "Acceleration Event Count:", "Acceleration Events:"}},
      {"gyroscope",
       [](PageTest& t) { t.Show<DebugGyroscopeInputInfomationPanel>(); },
       {"<b>Input Gyroscope Information</b>", "Enabled:", "Update Interval:", "Attitude:",
        "Gravity:", "Rotation Rate:", "Rotation Rate Unbiased:", "User Acceleration:"}},
      {"compass",
       [](PageTest& t) { t.Show<DebugCompassInputInfomationPanel>(); },
       {"<b>Input Compass Information</b>", "Enabled:", "Heading Accuracy:", "Magnetic Heading:",
        "Raw Vector:", "Timestamp:", "True Heading:"}},
      {"scene",
       [](PageTest& t) { t.Show<DebugSceneInfomationPanel>(); },
       {"<b>Scene Information</b>",
        "Scene Count:", "Scene Count In Build Settings:", "Active Scene Name:",
        "Active Scene Path:", "Active Scene Build Index:", "Active Scene Is Dirty:",
        "Active Scene Is Loaded:", "Active Scene Is Valid:", "Active Scene Root Count:"}},
      {"path",
       [](PageTest& t) { t.Show<DebugPathInfomationPanel>(); },
       {"<b>Path Information</b>",
        "Data Path:", "Persistent Data Path:", "Streaming Assets Path:", "Temporary Cache Path:"}},
      {"time",
       [](PageTest& t) { t.Show<DebugTimeInfomationPanel>(); },
       {"<b>Time Information</b>", "Time Scale", "Realtime Since Startup", "Time Since Level Load",
        "Time", "Fixed Time", "Unscaled Time", "Fixed Unscaled Time", "Delta Time",
        "Fixed Delta Time", "Unscaled Delta Time", "Fixed Unscaled Delta Time", "Smooth Delta Time",
        "Maximum Delta Time", "Maximum Particle Delta Time", "Frame Count", "Rendered Frame Count",
        "Capture Framerate", "In Fixed Time Step"}},
  };
  for (const PageRows& p : pages) {
    // Each call replaces the page drawn by the same probe, so the labels read next belong to this
    // page alone.
    p.show(*this);
    EXPECT_EQ(Labels().front(), p.labels.front()) << p.page;
    // NotInOrder returns the labels that are missing or misplaced. Comparing with an empty list
    // makes a failure print exactly those names.
    EXPECT_EQ(NotInOrder(p.labels), std::vector<std::string>{}) << p.page;
    for (std::size_t i = 2; i < p.labels.size(); ++i)
      EXPECT_TRUE(HasRow(p.labels[i])) << p.page << ": " << p.labels[i];
  }
}

TEST_F(InfoPages, SystemRowsComeFromTheMachine) {
  // The files go in before Show, so the first pass already reads them. Their trailing newlines
  // must not reach the rows, as the exact comparisons below require.
  machine.Write("/etc/machine-id", "4f1c2a7be0d94c1e8f3a5b6c7d8e9f01\n");
  // The fraction checks the rounding: 2399.6 has to appear as 2400 MHz, where cutting it off would
  // give 2399.
  machine.Write("/proc/cpuinfo", "model name\t: Test CPU\ncpu MHz\t\t: 2399.6\n");
  // The file counts in kB and the page in MB: 2097152 / 1024 = 2048.
  machine.Write("/proc/meminfo", "MemTotal:       2097152 kB\n");
  machine.Write("/sys/class/power_supply/BAT0/type", "Battery\n");
  machine.Write("/sys/class/power_supply/BAT0/status", "Charging\n");
  machine.Write("/sys/class/power_supply/BAT0/capacity", "57\n");
  device::Sensors::UseScript(Phone(true));
  Show<DebugSystemInfomationPanel>();
  EXPECT_EQ(Value("Device Unique ID:"), device::SystemInfo::deviceUniqueIdentifier(
                                            core::PlayerSettings::Get().applicationIdentifier));
  // The identifier shown is worked out with the application's identifier, and the raw machine id
  // must not appear anywhere in it.
  EXPECT_EQ(Value("Device Unique ID:").find("4f1c2a7be0d94c1e8f3a5b6c7d8e9f01"), std::string::npos);
  EXPECT_EQ(Value("Processor Type:"), "Test CPU");
  EXPECT_EQ(Value("Processor Frequency:"), "2400 MHz");
  EXPECT_EQ(Value("Memory Size:"), "2048 MB");
  EXPECT_EQ(Value("Battery Status:"), "Charging");
  EXPECT_EQ(Value("Battery Level:"), "57%");
  EXPECT_EQ(Value("Supports Gyroscope:"), "True");

  machine.Renew();  // the battery is gone: the next pass shows it
  // Goes back to no sensors, so the gyroscope row has to turn to "False" in the same pass in which
  // the battery disappears.
  device::Sensors::Reset();
  Frames();
  EXPECT_EQ(Value("Battery Level:"), "Unavailable");
  EXPECT_EQ(Value("Battery Status:"), "Unknown");
  EXPECT_EQ(Value("Supports Gyroscope:"), "False");
}

TEST_F(InfoPages, LocationReadingsOnlyWhileTheUserAllowsIt) {
  struct Case {
    bool allowed;
    const char* statusAfterEnable;
  } cases[] = {{true, "Running"}, {false, "Failed"}};
  for (const Case& c : cases) {
    // Clears what the previous round left switched on; otherwise the second case might not start
    // from "Stopped".
    device::Sensors::Reset();
    device::Sensors::UseScript(Phone(c.allowed));
    Show<DebugLocationInputInfomationPanel>();
    EXPECT_EQ(Value("Status:"), "Stopped");
    // Enabling is a request and not a guarantee: with permission the status becomes "Running",
    // without it "Failed".
    ClickButton("Enable");
    EXPECT_EQ(Value("Is Enabled By User:"), c.allowed ? "True" : "False");
    EXPECT_EQ(Value("Status:"), c.statusAfterEnable);
    // Refused readings are left out as whole rows instead of being shown as zeros, so the test
    // asks whether the row exists.
    EXPECT_EQ(HasRow("Latitude:"), c.allowed);
    EXPECT_EQ(HasRow("Timestamp:"), c.allowed);
    if (c.allowed) {
      EXPECT_EQ(Value("Latitude:"), "31.25");
      EXPECT_EQ(Value("Timestamp:"), "1700000000.25");
    }
    // Disabling leads back to "Stopped" from both states, from "Failed" as well as from "Running".
    ClickButton("Disable");
    EXPECT_EQ(Value("Status:"), "Stopped");
  }
}

TEST_F(InfoPages, TheSensorSwitchesAndTheirReadings) {
  device::Sensors::UseScript(Phone(true));
  Show<DebugGyroscopeInputInfomationPanel>();
  EXPECT_EQ(Value("Enabled:"), "False");
  // The script already holds a gravity of (0, -1, 0), yet a gyroscope that is switched off reads
  // as zeros.
  EXPECT_EQ(Value("Gravity:"), "(0.00, 0.00, 0.00)");
  ClickButton("Enable");
  EXPECT_EQ(Value("Enabled:"), "True");
  EXPECT_EQ(Value("Update Interval:"), "0.1");
  EXPECT_EQ(Value("Gravity:"), "(0.00, -1.00, 0.00)");
  // The tilt of -30 degrees about x is shown wrapped as 330, and the quarter turn about y as 90.
  EXPECT_EQ(Value("Attitude:"), "(330.00, 90.00, 0.00)");
  ClickButton("Disable");
  EXPECT_EQ(Value("Enabled:"), "False");

  // The compass has a switch of its own, so enabling the gyroscope above does nothing for it and
  // "Enable" is clicked again here.
  Show<DebugCompassInputInfomationPanel>();
  ClickButton("Enable");
  EXPECT_EQ(Value("Magnetic Heading:"), "90");
  EXPECT_EQ(Value("Raw Vector:"), "(10.00, 20.00, 30.00)");

  Show<DebugAccelerationInputInfomationPanel>();
  // The acceleration page is read without clicking any switch first.
  EXPECT_EQ(Value("Acceleration Event Count:"), "2");
  // Each event is its vector with two decimals followed by its time step, and a semicolon
  // separates one event from the next.
  EXPECT_EQ(Value("Acceleration Events:"), "(0.00, -1.00, 0.00), 0.02; (0.50, -1.00, 0.00), 0.02");
}

TEST_F(InfoPages, TouchesOfAPhonesPointer) {
  Show<DebugTouchInputInfomationPanel>();
  // The player starts as a desktop one, which reports no touch support and an empty list.
  EXPECT_EQ(Value("Touch Supported:"), "False");
  EXPECT_EQ(Value("Touch Count:"), "0");
  EXPECT_EQ(Value("Touches:"), "");

  // Changed while the page is already showing. From here on the pointer counts as a touch.
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  PointerDown({100, guitest::kHeight - 40});  // engine pixels, from the bottom: (100, 39)
  EXPECT_EQ(Value("Touch Count:"), "1");
  // The fields end with the phase. The first vector is the position and the second the movement
  // since the last frame, which is zero for a touch that has just begun.
  EXPECT_EQ(Value("Touches:"), "(100.00, 39.00), (0.00, 0.00), (100.00, 39.00), 1, Began");
  // QueuePointer takes y from the bottom, unlike PointerDown, so 39 keeps the height of the first
  // press. Moving x from 100 to 110 gives the delta (10, 0).
  engine::Input::QueuePointer({110, 39}, true);
  Frames();
  EXPECT_EQ(Value("Touches:"), "(110.00, 39.00), (10.00, 0.00), (110.00, 39.00), 1, Moved");
  // Nothing is queued for this frame while the pointer stays down, so the same touch turns
  // "Stationary" and its delta falls back to zero.
  Frames();
  EXPECT_EQ(Value("Touches:"), "(110.00, 39.00), (0.00, 0.00), (110.00, 39.00), 1, Stationary");
}

TEST_F(InfoPages, TypedTextAndScrollOfTheFrame) {
  Show<DebugSummaryInputInfomationPanel>();
  // Mixes a one-byte character with one of several bytes in UTF-8, so a page that cut the text
  // bytewise would fail.
  engine::Input::QueueText("a键");
  engine::Input::QueueScroll(2);
  Frames();
  EXPECT_EQ(Value("Input String:"), "a键");
  EXPECT_EQ(Value("Mouse Scroll Delta:"), "(0.00, 2.00)");
  // A frame without queued input: the text must be gone and not pile up from frame to frame.
  Frames();
  EXPECT_EQ(Value("Input String:"), "") << "only the frame's own text";
}

TEST_F(InfoPages, ScreenFollowsTheScreenLive) {
  Show<DebugScreenInfomationPanel>();
  // Expected texts are built from the headless screen's own constants, so a change of its size
  // does not break the test.
  const std::string w = std::to_string(guitest::kWidth), h = std::to_string(guitest::kHeight);
  EXPECT_EQ(Value("Current Resolution"), w + " x " + h + " @ 60Hz");
  EXPECT_EQ(Value("Screen Width"), w + " px");
  EXPECT_EQ(Value("Screen Height"), h + " px");
  EXPECT_EQ(Value("Screen Orientation"), "LandscapeLeft");
  EXPECT_EQ(Value("Sleep Timeout"), "System Setting");
  EXPECT_EQ(Value("Screen DPI"), "0.00");
  // Only a frame runs after this, with no new Show, so the row has to follow the live setting.
  engine::Screen::SetNeverSleep(true);
  Frames();
  EXPECT_EQ(Value("Sleep Timeout"), "Never Sleep");
}

TEST_F(InfoPages, TheTimeScaleSliderStopsTheScaledClocksOnly) {
  Show<DebugTimeInfomationPanel>();
  // Lets the clocks run a little first, so that they are stopped in mid-course and not at their
  // start.
  Frames(5);
  const gui::TraceItem* slider = nullptr;
  for (const auto& item : gui::Trace::items())
    if (item.kind == gui::TraceItem::Kind::Slider) slider = &item;
  ASSERT_NE(slider, nullptr);
  // The slider begins at normal speed, so the zero further down can only come from the drag.
  EXPECT_FLOAT_EQ(slider->value, 1);
  // The press lands 2 pixels inside the right end and the drag finishes 20 pixels beyond the left
  // one. For a slider from x 100 to 300 that is 298 and 80. Going past the end makes the value
  // stop at the minimum, so the scale can be compared with exactly 0.
  const glm::vec2 right = Center(*slider) + glm::vec2(slider->rect.width / 2 - 2, 0);
  const glm::vec2 left = Center(*slider) - glm::vec2(slider->rect.width / 2 + 20, 0);
  PointerDown(right);
  // Trace positions count y from the top and queued pointers from the bottom, hence the flip: y 40
  // becomes kHeight - 41.
  engine::Input::QueuePointer({left.x, guitest::kHeight - 1 - left.y},
                              true);  // drag past its left end
  Frames();
  // The release repeats the end of the drag, so letting go does not move the slider again.
  PointerUp(left);
  EXPECT_EQ(engine::Time::timeScale(), 0);

  // Kept as text, because a stopped clock must print exactly the same again. The two running
  // clocks are kept as numbers, since they only have to grow.
  const std::string time = Value("Time");
  const float unscaled = std::stof(Value("Unscaled Time"));
  const float realtime = std::stof(Value("Realtime Since Startup"));
  Frames(3);
  EXPECT_EQ(Value("Time"), time);
  EXPECT_EQ(Value("Delta Time"), "0");
  EXPECT_GT(std::stof(Value("Unscaled Time")), unscaled);
  EXPECT_GT(std::stof(Value("Realtime Since Startup")), realtime);
}

TEST_F(InfoPages, SceneAndPathRows) {
  engine::SceneManager::RegisterScene("InfoPagesA", [] { engine::SceneObject::Create("a1"); });
  // An empty second scene, so that the registered scenes hold more than the one being loaded.
  engine::SceneManager::RegisterScene("InfoPagesB", [] {});
  // Loaded before Show, because the probe is first created there: that way it is a root of this
  // scene and counts in the row below.
  engine::SceneManager::LoadScene("InfoPagesA");
  // Created in the active scene and then moved out of it, so it must not be counted among that
  // scene's roots.
  engine::SceneObject::Create("kept")->KeepAcrossLoads();
  Show<DebugSceneInfomationPanel>();
  // Read after both registrations. The build index is the scene's position in this list, whatever
  // scenes were registered earlier.
  const auto names = engine::SceneManager::SceneNames();
  EXPECT_EQ(Value("Scene Count In Build Settings:"), std::to_string(names.size()));
  EXPECT_EQ(Value("Active Scene Name:"), "InfoPagesA");
  EXPECT_EQ(Value("Active Scene Build Index:"),
            std::to_string(std::find(names.begin(), names.end(), "InfoPagesA") - names.begin()));
  EXPECT_EQ(Value("Active Scene Root Count:"), "2") << "a1 and the probe, not the kept object";

  Show<DebugPathInfomationPanel>();
  // The expected paths are asked from the engine and not written out, since they depend on where
  // the test runs.
  EXPECT_EQ(Value("Persistent Data Path:"), engine::Application::persistentDataPath());
  EXPECT_EQ(Value("Streaming Assets Path:"), engine::Application::readOnlyDataPath());
}

TEST_F(InfoPages, EnvironmentAndGraphicsOfThisPlayer) {
  Show<DebugEnvironmentInfomationPanel>();
  EXPECT_EQ(Value("Game Identifier:"), core::PlayerSettings::Get().applicationIdentifier);
  EXPECT_EQ(Value("Wrenhold Platform Version:"), "1.0.0");
  EXPECT_EQ(Value("Platform:"), "LinuxPlayer");
  // Only the length is checked, and the message prints the value when it differs.
  EXPECT_EQ(Value("Build Guid:").size(), 40u) << Value("Build Guid:");

  Show<DebugGraphicsInfomationPanel>();
  EXPECT_EQ(Value("Device Type:"), "OpenGLES3");
  // rfind with position 0 is a prefix test, so any shader level passes as long as the wording in
  // front of it is right.
  EXPECT_EQ(Value("Shader Level:").rfind("Shader Model ", 0), 0u);
}

}  // namespace

namespace {

// At the window's font size the longest titles are wider than the column's least width; the
// column takes the widest title of its page, so every title ends before its value begins.
TEST_F(InfoPages, LongTitlesEndBeforeTheirValuesAndTheValuesStandInOneColumn) {
  struct Case {
    std::function<void(PageTest&)> show;
    const char* title;
  } cases[] = {
      {[](PageTest& t) { t.Show<DebugGraphicsInfomationPanel>(); },
       "Supports Raw Shadow Depth Sampling:"},
      {[](PageTest& t) { t.Show<DebugGraphicsInfomationPanel>(); },
       "Supports Cubemap Array Textures:"},
      {[](PageTest& t) { t.Show<DebugQualityInfomationPanel>(); },
       "Resolution Scaling Fixed DPI Factor:"},
  };
  // A reference and not a copy: the size set through it reaches the skin that the pages draw with,
  // and CalcSize below measures with that same size.
  gui::Style& label = gui::Gui::skin().label;
  const int savedSize = label.fontSize;
  label.fontSize = 18;  // the debug window's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    c.show(*this);
    Frames();
    const auto& items = gui::Trace::items();
    // Stays negative while the title has not been found. The assertion after the loop uses this,
    // so a renamed row cannot pass unnoticed.
    float valueLeft = -1;
    // Written as i + 1 < size so that items[i + 1] stays in range and an empty trace does not wrap
    // the unsigned size() - 1.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].kind != gui::TraceItem::Kind::Label || items[i].text != c.title) continue;
      const gui::TraceItem& title = items[i];
      // A row draws its value directly after its title, so the next item in the trace is the
      // value.
      const gui::TraceItem& value = items[i + 1];
      // Guards the point of the case: a title that fitted into the least width would pass without
      // the column ever having to grow.
      ASSERT_GT(label.CalcSize(c.title).x, RJFramework::GUIPanel::TITLE_WIDTH);
      // CalcSize answers in GUI units and the trace in pixels, hence the factor: 250 units at a
      // scale of 1.5 need 375 pixels. Half a pixel is allowed for rounding.
      EXPECT_LE(label.CalcSize(c.title).x * scale, title.rect.width + 0.5f);
      EXPECT_GE(value.rect.x, title.rect.x + title.rect.width);
      valueLeft = value.rect.x;
    }
    ASSERT_GE(valueLeft, 0) << "no row titled so";
    // A short title's value starts where the long one's does.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      // Two neighbouring labels count as title and value only if the first ends in a colon and
      // both have the same top. This keeps out box headings and a value followed by the title of
      // the next row.
      if (items[i].kind == gui::TraceItem::Kind::Label &&
          items[i + 1].kind == gui::TraceItem::Kind::Label &&
          std::string_view(items[i].text).ends_with(":") &&
          items[i].rect.y == items[i + 1].rect.y) {
        EXPECT_FLOAT_EQ(items[i + 1].rect.x, valueLeft) << items[i].text;
      }
    }
  }
  label.fontSize = savedSize;
}

// Covers the three pages whose sensor is switched by a pair of buttons, and checks the pair's
// common height, line, order and width.
TEST_F(InfoPages, SwitchButtonsShareOneLineEnableFirst) {
  device::Sensors::UseScript(Phone(true));
  const std::vector<std::pair<const char*, std::function<void(PageTest&)>>> pages = {
      {"Location", [](PageTest& t) { t.Show<DebugLocationInputInfomationPanel>(); }},
      {"Gyroscope", [](PageTest& t) { t.Show<DebugGyroscopeInputInfomationPanel>(); }},
      {"Compass", [](PageTest& t) { t.Show<DebugCompassInputInfomationPanel>(); }},
  };
  for (const auto& [name, show] : pages) {
    SCOPED_TRACE(name);
    show(*this);
    // Set anew for each page, so that a page without buttons cannot pass with those found on the
    // one before.
    const gui::TraceItem *enable = nullptr, *disable = nullptr;
    for (const auto& item : gui::Trace::items()) {
      if (item.kind != gui::TraceItem::Kind::Button) continue;
      if (item.text == "Enable") enable = &item;
      if (item.text == "Disable") disable = &item;
    }
    // Both pointers are dereferenced from here on, so a missing button has to end the test now.
    ASSERT_TRUE(enable && disable);
    // The height is 30 GUI units turned into pixels, with one pixel of tolerance for rounding.
    EXPECT_NEAR(enable->rect.height, 30 * scale, 1);
    EXPECT_NEAR(disable->rect.height, 30 * scale, 1);
    EXPECT_FLOAT_EQ(enable->rect.y, disable->rect.y);
    EXPECT_LT(enable->rect.x, disable->rect.x);
    EXPECT_NEAR(enable->rect.width, disable->rect.width, 1);
    // Together they fill the line: wider than the 240-unit label column.
    EXPECT_GT(enable->rect.width + disable->rect.width, 240 * scale);
  }
}

}  // namespace
