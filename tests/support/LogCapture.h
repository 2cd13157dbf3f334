#pragma once

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace testing_support {

// Collects the engine log while alive, with the console quiet (until the last capture goes),
// and stops on every way out of its scope. The lists are live and a test may clear them between
// steps; fixtures bind their own names to them.
class LogCapture {
 public:
  struct Line {
    engine::LogType type;
    std::string text;
    std::string stackTrace;
    std::thread::id thread;  // where the handler was called
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line>& lines() { return lines_; }
  const std::vector<Line>& lines() const { return lines_; }
  // The text of every line.
  std::vector<std::string>& texts() { return texts_; }
  // Errors and exceptions only, and everything else.
  std::vector<std::string>& errors() { return errors_; }
  std::vector<std::string>& others() { return others_; }

  std::vector<std::string> Texts(engine::LogType type) const;
  // Lines holding `fragment`.
  int Count(const std::string& fragment) const;
  bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
  // Every line with its type, one a line, for failure messages.
  std::string Dump() const;
  void Clear();

 private:
  int id_ = 0;
  std::vector<Line> lines_;
  std::vector<std::string> texts_;
  std::vector<std::string> errors_;
  std::vector<std::string> others_;
};

}  // namespace testing_support
