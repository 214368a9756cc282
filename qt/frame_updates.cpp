#include "qt/frame_updates.h"

namespace lumtor::qt_ui {

FrameUpdates::FrameUpdates() {
  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  QObject::connect(&frame_, &QTimer::timeout, [this] { flush(); });
}

void FrameUpdates::request(const std::shared_ptr<PendingUpdate>& update) {
  if (update->queued_) return;
  update->queued_ = true;
  queued_.push_back(update);
  if (!frame_.isActive()) frame_.start();
}

void FrameUpdates::flush() {
  frame_.stop();
  // An update may ask for another (a widget that signals while it is changed): that one waits
  // for the next frame.
  std::vector<std::weak_ptr<PendingUpdate>> due;
  due.swap(queued_);
  for (const auto& weak : due) {
    if (auto update = weak.lock()) {
      update->queued_ = false;
      update->apply_();
    }
  }
}

}  // namespace lumtor::qt_ui
