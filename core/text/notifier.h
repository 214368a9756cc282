#pragma once
// A list of callbacks run when something changes; the arguments say what changed.
#include <functional>
#include <vector>

namespace lumtor {

template <typename... Change>
class Notifier {
 public:
  using Callback = std::function<void(Change...)>;
  void subscribe(Callback callback) { callbacks_.push_back(std::move(callback)); }
  void notify(Change... change) const {
    for (const auto& callback : callbacks_) callback(change...);
  }

 private:
  std::vector<Callback> callbacks_;
};

}  // namespace lumtor
