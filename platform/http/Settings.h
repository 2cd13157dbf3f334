#pragma once

#include <string>

namespace http {

// Process-wide settings of web requests and downloads; safe to change from any thread, taken
// by each transfer when it starts.
class Settings {
 public:
  // Certificates of `path` (PEM, one or more) are trusted besides the system's. Empty when set;
  // otherwise the error (naming the path) and the setting is unchanged.
  static std::string SetExtraCaFile(const std::string& path);
  static void ClearExtraCaFile();
  static std::string extraCaFile();

  // Most connections that web requests keep open at once to one host.
  static void SetConnectionLimit(int limit);
  static int connectionLimit();

  // A transfer gives up when it cannot connect within this time, or when it receives nothing
  // for `stallSeconds`.
  static void SetTimeouts(double connectSeconds, double stallSeconds);
  static double connectTimeout();
  static double stallTimeout();

  static constexpr int kDefaultConnectionLimit = 2;
  static constexpr double kDefaultConnectSeconds = 15;
  static constexpr double kDefaultStallSeconds = 30;
};

}  // namespace http
