#include "qt/frame_updates.h"

#include <algorithm>

namespace lumtor::qt_ui {

FrameUpdates::FrameUpdates() {
  frame_.setSingleShot(true);
  QObject::connect(&frame_, &QTimer::timeout, [this] { flush(); });
}

void FrameUpdates::request(const std::shared_ptr<PendingUpdate>& update) {
  if (update->queued_) return;
  update->queued_ = true;
  queued_.push_back(update);
  if (frame_.isActive()) return;
  qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMs;
  frame_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void FrameUpdates::flush() {
  frame_.stop();
  sinceFrame_.start();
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
