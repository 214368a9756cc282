#pragma once
// What every handler works with: the main window's controls, the program state, the serial port
// and the platform.
#include "core/platform/platform.h"
#include "core/record/session_recorder.h"
#include "core/serial/com_port.h"
#include "core/state/program_state.h"
#include "core/ui/main_form.h"

namespace lumtor {

struct Context {
  MainForm& form;
  ProgramState& vars;
  ComPort& port;
  Platform& platform;
  SessionRecorder* record = nullptr;  // null: nothing is recorded
};

// Tells the session record what the program is doing.
void noteState(Context& ctx, record::StateChange change, std::string_view detail = {});

// "hh:mm:ss:zzz" of the current time, the prefix of the log's time-stamped lines.
std::string timeStamp(EventLoop& loop);

}  // namespace lumtor
