/*
 * Keeps a handler in the engine log for the object's lifetime and files each line into lists that
 * the queries read. A counter shared by all captures decides when the console may speak again.
 * Clear empties the lists but leaves the handler in place.
 */
#include "support/LogCapture.h"

namespace testing_support {
namespace {
int liveCaptures = 0;  // the console speaks again when the last one goes
}  // namespace

LogCapture::LogCapture() {
  ++liveCaptures;
  engine::EngineLog::SetConsole(false);
  // The handler holds `this`, so the destructor must remove it by this id.
  id_ = engine::EngineLog::AddHandler(
      [this](const std::string& text, const std::string& stackTrace, engine::LogType type) {
        lines_.push_back({type, text, stackTrace, std::this_thread::get_id()});
        texts_.push_back(text);
        const bool error = type == engine::LogType::Error || type == engine::LogType::Exception;
        (error ? errors_ : others_).push_back(text);
      });
}

LogCapture::~LogCapture() {
  engine::EngineLog::RemoveHandler(id_);
  // With two captures alive, the first to go leaves 1 and the console stays quiet.
  if (--liveCaptures == 0) engine::EngineLog::SetConsole(true);
}

std::vector<std::string> LogCapture::Texts(engine::LogType type) const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.type == type) out.push_back(l.text);
  return out;
}

int LogCapture::Count(const std::string& fragment) const {
  int n = 0;
  // Counts lines, not occurrences: a line holding the fragment twice adds 1.
  for (const std::string& t : texts_) n += t.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

std::string LogCapture::Dump() const {
  std::string out;
  for (const Line& l : lines_)
    out += "  [" + std::to_string(static_cast<int>(l.type)) + "] " + l.text + "\n";
  return out;
}

void LogCapture::Clear() {
  lines_.clear();
  texts_.clear();
  errors_.clear();
  others_.clear();
}

}  // namespace testing_support
