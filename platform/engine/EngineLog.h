#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The engine log. Console output goes to stderr. Handlers receive every message on the main
// thread; messages logged on other threads are queued and delivered at the next frame.
class EngineLog {
 public:
  using Handler =
      std::function<void(const std::string& condition, const std::string& stackTrace, LogType)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Exception(const std::exception& e);
  static void Exception(std::string_view message);
  static void Assert(bool condition, std::string_view message);
  static void Write(LogType type, std::string_view message);

  static int AddHandler(Handler handler);
  static void RemoveHandler(int id);

  // Off silences the log as a whole: no console line, no handler call.
  static void SetEnabled(bool enabled);
  static bool enabled();
  // Console echo only (tests keep handlers but may quiet stderr).
  static void SetConsole(bool on);

  // The thread that owns handlers; the first thread to log becomes it unless set.
  static void SetMainThread();
  static bool OnMainThread();
  // Delivers queued messages from other threads (the frame loop calls it).
  static void DeliverQueued();

  static std::string StackTrace(int skipFrames = 1);
};

}  // namespace engine
