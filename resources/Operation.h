#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

enum class OperationStatus { Idle = 0, Processing = 1, Success = 2, Failed = 3 };

// Point in real time by which the ticker's work of this frame should be done.
using Deadline = std::chrono::steady_clock::time_point;

// A step that spans frames: started once, advanced once per frame by the resource ticker,
// finished with a status and an error text. Always owned through a shared_ptr (Start needs it).
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  using Callback = std::function<void(Operation*)>;

  Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  virtual ~Operation() = default;

  Callback completed;
  OperationStatus status = OperationStatus::Idle;
  float progress = 0;
  std::string error;

  // Processing, and joins the list that the ticker updates once per frame.
  virtual void Start();
  // Success when the text is empty, Failed otherwise; progress 1.
  void Finish(std::string_view errorCode = {});
  // Calls `completed` once, then forgets it.
  virtual void OnComplete();

  // Finished one way or the other; a caller waits while the operation is Idle or Processing.
  bool isDone() const {
    return status == OperationStatus::Success || status == OperationStatus::Failed;
  }
  bool IsDone() const { return isDone(); }

  // The ticker's step: updates every processing operation until `deadline` (at least one), then
  // removes the finished ones and calls their OnComplete.
  static void UpdateAll(Deadline deadline);
  // Forgets every processing operation without completing it (a restart of the system).
  static void ClearAll();
  static std::size_t ProcessingCount();

 protected:
  // One frame of work while processing.
  virtual void Update() {}
  // Puts the fields back as a new object has them (pooled operations).
  void ResetOperation();
  // One update now, handled as the ticker handles it: for an operation whose first step may
  // already give its answer, in the frame that starts it.
  void UpdateNow();

 private:
  static std::vector<std::shared_ptr<Operation>>& Processing();
};

}  // namespace resources
