/*
 * Advances frame-spanning operations from one shared list. Start adds an operation; UpdateAll
 * steps the entries, removes those no longer processing and then runs their callbacks. The list
 * has no lock, so its users must share one thread.
 */
#include "resources/Operation.h"

#include <exception>

#include "platform/engine/EngineLog.h"

namespace resources {

std::vector<std::shared_ptr<Operation>>& Operation::Processing() {
  // Never destroyed: pooled operations must not go back to a pool during exit.
  static auto* list = new std::vector<std::shared_ptr<Operation>>();
  return *list;
}

void Operation::Start() {
  status = OperationStatus::Processing;
  auto self = shared_from_this();
  auto& list = Processing();
  // One restarted before the sweep is still listed; a second entry would update it twice a frame.
  for (auto& op : list)
    if (op == self) return;
  list.push_back(std::move(self));
}

void Operation::Finish(std::string_view errorCode) {
  error = std::string(errorCode);
  status = error.empty() ? OperationStatus::Success : OperationStatus::Failed;
  progress = 1;
}

void Operation::OnComplete() {
  if (!completed) return;
  // Moved out first, so the callback may set `completed` again for a later run.
  Callback callback = std::move(completed);
  completed = nullptr;
  callback(this);
}

void Operation::ResetOperation() {
  completed = nullptr;
  status = OperationStatus::Idle;
  progress = 0;
  error.clear();
}

void Operation::UpdateNow() {
  if (status != OperationStatus::Processing) return;
  try {
    Update();
  } catch (const std::exception& e) {
    engine::EngineLog::Exception(e);
    // An empty text would make Finish report success.
    Finish(e.what()[0] ? e.what() : "operation failed");
  }
}

void Operation::UpdateAll(Deadline deadline) {
  auto& list = Processing();
  const std::size_t count = list.size();  // operations started meanwhile wait for next frame
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    if (i > 0 && std::chrono::steady_clock::now() >= deadline) break;
    // This copy keeps the operation alive if its update calls ClearAll or grows the list.
    std::shared_ptr<Operation> op = list[i];
    op->UpdateNow();
  }
  std::vector<std::shared_ptr<Operation>> finished;
  std::erase_if(list, [&](const std::shared_ptr<Operation>& op) {
    if (op->status == OperationStatus::Processing) return false;
    finished.push_back(op);
    return true;
  });
  // Callbacks run after the sweep, so they may start operations without disturbing it.
  for (auto& op : finished) {
    try {
      op->OnComplete();
    } catch (const std::exception& e) {
      engine::EngineLog::Exception(e);
    }
  }
}

void Operation::ClearAll() {
  Processing().clear();
}

std::size_t Operation::ProcessingCount() {
  return Processing().size();
}

}  // namespace resources
