/*
 * Keeps callbacks in the order they were added and calls them in that order; Add returns the id
 * that Remove needs. There is no locking, so callers keep to one thread.
 */
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A multicast callback list. Handlers added or removed while it fires take effect next time.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    int id = nextId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
  }
  void Remove(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
  }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  std::size_t size() const { return handlers_.size(); }

  void Invoke(Args... args) const {
    if (handlers_.empty()) return;
    auto copy = handlers_;
    // Arguments are passed as lvalues, not forwarded, so one handler cannot move a value away from
    // the next.
    for (auto& [id, h] : copy) h(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

}  // namespace engine
