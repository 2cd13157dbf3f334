#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace rendertest {

// Collects the engine log while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    engine::LogType type;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> Texts(engine::LogType type) const;
  int Count(const std::string& fragment) const;
  std::string Dump() const;

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace rendertest
