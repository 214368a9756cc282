#include "qt/qt_event_loop.h"

#include <QTime>

#include "core/events/busy_line.h"
#include "core/events/timer.h"

namespace lumtor::qt_ui {
namespace {

// A busy line, once handled, rests this long before it is looked at again: at full speed the
// loop then wakes some twenty times a second with what came meanwhile, instead of once per
// arrival.
constexpr int kRestMs = 50;

}  // namespace

QtEventLoop::QtEventLoop() { clock_.start(); }

QtEventLoop::~QtEventLoop() {
  for (auto& [fd, watch] : watches_) {
    if (watch.notifier) watch.notifier->setEnabled(false);
  }
}

void QtEventLoop::startTimer(Timer& timer, int intervalMs) {
  QTimer*& qtimer = timers_[&timer];
  if (!qtimer) {
    qtimer = new QTimer(&owner_);
    qtimer->setSingleShot(true);
    qtimer->setTimerType(Qt::PreciseTimer);
    // Timer::fire re-arms the count itself while the timer stays enabled.
    QObject::connect(qtimer, &QTimer::timeout, qtimer, [&timer] { timer.fire(); });
  }
  qtimer->start(intervalMs);  // restarting cancels the count in progress
}

void QtEventLoop::stopTimer(Timer& timer) {
  // Kept for the next start: a tick that stops and restarts its timer allocates nothing and
  // posts nothing, so a quiet refresh wakes the loop once and does no more.
  auto found = timers_.find(&timer);
  if (found != timers_.end()) found->second->stop();
}

void QtEventLoop::forgetTimer(Timer& timer) {
  auto found = timers_.find(&timer);
  if (found == timers_.end()) return;
  // Possibly inside its own timeout: stopped now, deleted once back in the loop.
  found->second->stop();
  found->second->deleteLater();
  timers_.erase(found);
}

bool QtEventLoop::isCounting(const Timer& timer) const {
  auto found = timers_.find(&timer);
  return found != timers_.end() && found->second->isActive();
}

std::int64_t QtEventLoop::nowMs() { return clock_.elapsed(); }

TimeOfDay QtEventLoop::timeOfDay() {
  QTime now = QTime::currentTime();
  return {now.hour(), now.minute(), now.second(), now.msec()};
}

void QtEventLoop::watchReadable(int fd, std::function<void()> onReadable) {
  unwatch(fd);
  Watch watch;
  watch.callback = std::make_shared<std::function<void()>>(std::move(onReadable));
  watch.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &owner_);
  QSocketNotifier* notifier = watch.notifier;
  std::weak_ptr<std::function<void()>> weak = watch.callback;
  // A child of the notifier: it goes when the notifier goes, and never wakes an unwatched one.
  auto* rearm = new QTimer(notifier);
  rearm->setSingleShot(true);
  rearm->setInterval(kRestMs);
  QObject::connect(rearm, &QTimer::timeout, notifier, [weak, notifier] {
    if (!weak.expired()) notifier->setEnabled(true);
  });
  watch.rearm = rearm;
  watch.line = std::make_shared<BusyLine>(kRestMs);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [this, weak, notifier, rearm, line = watch.line]() {
    // Hold the callback for the whole call: it may unwatch (and so drop) itself.
    if (auto callback = weak.lock()) (*callback)();
    bool rest = line->handledAt(clock_.elapsed());
    if (!rest || weak.expired() || !notifier->isEnabled()) return;
    notifier->setEnabled(false);
    rearm->start();
  });
  watches_[fd] = std::move(watch);
}

void QtEventLoop::answerDue(int fd) {
  auto found = watches_.find(fd);
  if (found == watches_.end() || !found->second.notifier) return;
  Watch& watch = found->second;
  watch.line->forget();
  // A line resting now is looked at again at once.
  if (watch.rearm && watch.rearm->isActive()) {
    watch.rearm->stop();
    watch.notifier->setEnabled(true);
  }
}

void QtEventLoop::unwatch(int fd) {
  auto found = watches_.find(fd);
  if (found == watches_.end()) return;
  if (QSocketNotifier* notifier = found->second.notifier) {
    // Possibly inside the notifier's own signal: disable now, delete once back in the loop.
    notifier->setEnabled(false);
    notifier->deleteLater();
  }
  watches_.erase(found);
}

}  // namespace lumtor::qt_ui
