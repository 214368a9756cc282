#pragma once
// Gathers the widgets' pending changes and applies them at most once a frame: a model may change
// thousands of times a second, and nobody reads text that changes more often than that.
#include <QElapsedTimer>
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
  // Five pictures a second: text that streams in faster than that cannot be read anyway, and
  // each picture of a memo costs a layout and a paint of all its visible lines (about a
  // millisecond for a page of text). A change after a quiet spell still shows at once.
  static constexpr int kFrameMs = 200;
  FrameUpdates();
  // The update runs once however often it is asked for: as soon as the loop is free when the
  // last frame is a frame's time ago (a click shows at once), else when that time is up. An
  // update whose owner is gone by then is skipped.
  void request(const std::shared_ptr<PendingUpdate>& update);
  // Applies every pending update now.
  void flush();

 private:
  QTimer frame_;
  QElapsedTimer sinceFrame_;
  std::vector<std::weak_ptr<PendingUpdate>> queued_;
};

}  // namespace lumtor::qt_ui
