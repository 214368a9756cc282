#pragma once
// The log memo's pop-up menu: the session records' folder, and the log saved to a file.
#include "core/platform/platform.h"
#include "core/record/session_recorder.h"

namespace lumtor {

class LogMenu {
 public:
  // `record` null: nothing is recorded.
  LogMenu(Platform& platform, SessionRecorder* record) : platform_(platform), record_(record) {}
  // Opens the record folder with the desktop's opener; says so when there is none yet.
  void openRecords();
  // Saves the log's text, byte for byte, where the user chooses.
  void saveLog(const Bytes& text);

 private:
  Platform& platform_;
  SessionRecorder* record_;
};

}  // namespace lumtor
