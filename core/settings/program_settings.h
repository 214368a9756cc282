#pragma once
// The program's own settings: what "Lumtor.ini" holds, and the speed fixed by hand for this run.
#include <string>

#include "core/platform/file_system.h"

namespace lumtor {

inline constexpr const char* kSettingsSection = "Configuracao";
inline constexpr const char* kAutoWriteKey = "AutoGravar";
inline constexpr const char* kClearComDbKey = "LimpaLista";
inline constexpr const char* kAutoTestKey = "AutoModoTeste";
// Ours alone: older copies of the program pass over it. On unless it says 0.
inline constexpr const char* kRecordKey = "GravaRegistro";

struct ProgramSettings {
  bool autoWrite = false;   // write the settings after a hit, then search again
  bool autoTest = false;    // start test mode once the settings are read back
  bool clearComDb = false;  // reset the COM port database when the window closes
  bool fixedBaud = false;   // only the settings dialog sets it: Iniciar opens without a search
  bool record = true;       // sessions are recorded
};

// AutoGravar, LimpaLista, AutoModoTeste and GravaRegistro as the file says them.
// Run once at start, it first removes the copies that write-backs cut short left beside the file.
ProgramSettings loadSettings(FileSystem& files, const std::string& path);

}  // namespace lumtor
