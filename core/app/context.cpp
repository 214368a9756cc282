/*
 * Formats the loop's time of day for log lines and passes state changes to the session recorder
 * when the context has one.
 */
#include "core/app/context.h"

namespace lumtor {

std::string timeStamp(EventLoop& loop) {
  TimeOfDay t = loop.timeOfDay();
  return zeroPadded(t.hour, 2) + ":" + zeroPadded(t.minute, 2) + ":" + zeroPadded(t.second, 2) + ":" +
         zeroPadded(t.millisecond, 3);
}

void noteState(Context& ctx, record::StateChange change, std::string_view detail) {
  if (ctx.record) ctx.record->note(change, detail);
}

}  // namespace lumtor
