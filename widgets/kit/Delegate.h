#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace widgets::kit {

// A chain of callbacks run in the order they were added. Assigning replaces the chain, `+=`
// adds to it. Callbacks added or cleared while it runs take effect the next time.
template <class... Args>
class Delegate {
 public:
  using Fn = std::function<void(Args...)>;

  Delegate() = default;
  Delegate(Fn fn) {  // NOLINT: a callback stands for a chain of one
    if (fn) chain_.push_back(std::move(fn));
  }
  Delegate& operator=(Fn fn) {
    chain_.clear();
    if (fn) chain_.push_back(std::move(fn));
    return *this;
  }
  Delegate& operator+=(Fn fn) {
    if (fn) chain_.push_back(std::move(fn));
    return *this;
  }
  void Clear() { chain_.clear(); }
  std::size_t size() const { return chain_.size(); }
  explicit operator bool() const { return !chain_.empty(); }

  void operator()(Args... args) const {
    if (chain_.empty()) return;
    if (chain_.size() == 1) {
      Fn fn = chain_.front();  // the callback may replace the chain it is in
      fn(args...);
      return;
    }
    auto copy = chain_;
    for (auto& fn : copy) fn(args...);
  }

 private:
  std::vector<Fn> chain_;
};

}  // namespace widgets::kit
