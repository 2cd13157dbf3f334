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

  // A download fails when it receives fewer than `bytesPerSecond` on average over `seconds`, so
  // a crawling transfer is retried instead of running for hours. Values below 1 are taken as 1.
  static void SetLowSpeedLimit(long bytesPerSecond, long seconds);
  static long lowSpeedBytesPerSecond();
  static long lowSpeedSeconds();

  static constexpr int kDefaultConnectionLimit = 2;
  static constexpr double kDefaultConnectSeconds = 15;
  static constexpr double kDefaultStallSeconds = 30;
  static constexpr long kDefaultLowSpeedBytesPerSecond = 1024;
  static constexpr long kDefaultLowSpeedSeconds = 60;
};

}  // namespace http
