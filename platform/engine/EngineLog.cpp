/*
 * Prints log lines to stderr and passes them to handlers on one main thread. Write prints at once
 * on the calling thread, then calls the handlers directly or, from another thread, queues the
 * message until DeliverQueued runs. One mutex guards both the handler list and the queue, and it
 * is released before handlers run, so a handler may itself log or change the list.
 */
#include "platform/engine/EngineLog.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Queued {
  std::string condition;
  std::string stack;
  LogType type;
};

struct LogState {
  std::mutex mutex;  // guards the queue and the handler list
  std::vector<std::pair<int, EngineLog::Handler>> handlers;
  std::vector<Queued> queue;
  int nextId = 1;
  // The switches are atomic so that Write can test them without taking the mutex.
  std::atomic<bool> enabled{true};
  std::atomic<bool> console{true};
  std::atomic<bool> mainSet{false};
  std::thread::id mainThread;
};

LogState& state() {
  // Never deleted, so that static destructors and late threads can still log.
  static LogState* s = new LogState();
  return *s;
}

const char* Prefix(LogType t) {
  switch (t) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "info";
    case LogType::Exception:
      return "exception";
  }
  return "log";
}

// "module(mangled+0x12)" -> "demangled"
std::string FrameName(const char* symbol) {
  std::string s = symbol;
  auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  // A frame without a symbol, such as "module(+0x12)", has the plus right after the bracket and is
  // returned whole.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  // Plain C names such as "main" do not demangle; they are kept as they are.
  std::string out = status == 0 && d ? d : mangled;
  std::free(d);
  return out;
}

void Deliver(const std::string& condition, const std::string& stack, LogType type) {
  std::vector<std::pair<int, EngineLog::Handler>> handlers;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Calls go through a copy: the mutex is not recursive, and a handler that logs or removes
    // itself would otherwise lock it twice.
    handlers = state().handlers;
  }
  for (auto& [id, h] : handlers) {
    // One throwing handler does not keep the message from the rest. The failure goes straight to
    // stderr, as Write would call the same handler again.
    try {
      h(condition, stack, type);
    } catch (...) {
      std::fprintf(stderr, "[error] a log handler threw; message dropped for it\n");
    }
  }
}

}  // namespace

void EngineLog::Write(LogType type, std::string_view message) {
  LogState& s = state();
  if (!s.enabled) return;
  if (s.console) {
    // A string_view need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(type), static_cast<int>(message.size()),
                 message.data());
  }
  bool wantsStack = type == LogType::Error || type == LogType::Exception || type == LogType::Assert;
  bool hasHandlers;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    hasHandlers = !s.handlers.empty();
  }
  // Leaves before the costly stack trace and string copies when nobody listens.
  if (!hasHandlers) return;
  // Taken here, on the logging thread, because at delivery the stack would be the frame loop's.
  // The 2 is meant to drop StackTrace and Write themselves.
  std::string stack = wantsStack ? StackTrace(2) : std::string();
  std::string condition(message);
  if (OnMainThread()) {
    Deliver(condition, stack, type);
  } else {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back({std::move(condition), std::move(stack), type});
  }
}

void EngineLog::Info(std::string_view m) {
  Write(LogType::Log, m);
}
void EngineLog::Warning(std::string_view m) {
  Write(LogType::Warning, m);
}
void EngineLog::Error(std::string_view m) {
  Write(LogType::Error, m);
}
void EngineLog::Exception(const std::exception& e) {
  Write(LogType::Exception, e.what());
}
void EngineLog::Exception(std::string_view m) {
  Write(LogType::Exception, m);
}
void EngineLog::Assert(bool condition, std::string_view m) {
  if (!condition) Write(LogType::Assert, m);
}

int EngineLog::AddHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(state().mutex);
  int id = state().nextId++;
  state().handlers.emplace_back(id, std::move(handler));
  return id;
}

void EngineLog::RemoveHandler(int id) {
  std::lock_guard<std::mutex> lock(state().mutex);
  auto& v = state().handlers;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return;
    }
}

void EngineLog::SetEnabled(bool enabled) {
  state().enabled = enabled;
}
bool EngineLog::enabled() {
  return state().enabled;
}
void EngineLog::SetConsole(bool on) {
  state().console = on;
}

void EngineLog::SetMainThread() {
  LogState& s = state();
  // RunFrame calls this every frame; the early return spares the lock.
  if (s.mainSet && s.mainThread == std::this_thread::get_id()) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.mainThread = std::this_thread::get_id();
  // Set after the id, so a thread that sees the flag turn true finds the id already stored.
  s.mainSet = true;
}

bool EngineLog::OnMainThread() {
  LogState& s = state();
  if (!s.mainSet) SetMainThread();
  return s.mainThread == std::this_thread::get_id();
}

void EngineLog::DeliverQueued() {
  std::vector<Queued> queue;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().queue.empty()) return;
    // Messages queued by other threads during delivery land in the emptied queue and wait for the
    // next call.
    queue.swap(state().queue);
  }
  for (auto& q : queue) Deliver(q.condition, q.stack, q.type);
}

std::string EngineLog::StackTrace(int skipFrames) {
  void* frames[48];
  int n = backtrace(frames, 48);
  char** symbols = backtrace_symbols(frames, n);
  std::string out;
  for (int i = skipFrames; i < n && symbols; ++i) {
    out += FrameName(symbols[i]);
    out += '\n';
  }
  // backtrace_symbols returns one allocated block, so a single free covers all the strings; on
  // failure it is null and the result stays empty.
  std::free(symbols);
  return out;
}

}  // namespace engine
