#pragma once
// The program's event loop on Qt's: one single-shot QTimer per core timer, kept from its first
// start to the core timer's end, and socket notifiers for watched descriptors.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/events/busy_line.h"
#include <map>
#include <memory>

#include "core/platform/event_loop.h"

namespace lumtor::qt_ui {

class QtEventLoop : public EventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;

  void startTimer(Timer& timer, int intervalMs) override;
  void stopTimer(Timer& timer) override;
  void forgetTimer(Timer& timer) override;
  std::int64_t nowMs() override;
  TimeOfDay timeOfDay() override;
  void watchReadable(int fd, std::function<void()> onReadable) override;
  void unwatch(int fd) override;
  void answerDue(int fd) override;

  // For tests: whether a core timer has a count running.
  bool isCounting(const Timer& timer) const;

 private:
  struct Watch {
    QPointer<QSocketNotifier> notifier;
    std::shared_ptr<std::function<void()>> callback;
    QPointer<QTimer> rearm;             // ends a rest
    std::shared_ptr<BusyLine> line;
  };
  QObject owner_;  // parent of every QTimer and notifier made here
  QElapsedTimer clock_;
  std::map<const Timer*, QTimer*> timers_;
  std::map<int, Watch> watches_;
};

}  // namespace lumtor::qt_ui
