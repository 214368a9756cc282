#pragma once
// Gathers the widgets' pending changes and applies them at most once per display frame: a model
// may change thousands of times a second, a screen shows some sixty pictures.
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace lumtor::qt_ui {

// One widget's changes waiting for the next frame.
class PendingUpdate {
 public:
  explicit PendingUpdate(std::function<void()> apply) : apply_(std::move(apply)) {}

 private:
  friend class FrameUpdates;
  std::function<void()> apply_;
  bool queued_ = false;
};

class FrameUpdates {
 public:
  static constexpr int kFrameMs = 16;
  FrameUpdates();
  // The update runs at the end of the frame, once however often it is asked for; an update
  // whose owner is gone by then is skipped.
  void request(const std::shared_ptr<PendingUpdate>& update);
  // Applies every pending update now.
  void flush();

 private:
  QTimer frame_;
  std::vector<std::weak_ptr<PendingUpdate>> queued_;
};

}  // namespace lumtor::qt_ui
