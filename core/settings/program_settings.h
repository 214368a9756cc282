#pragma once
// The program's own settings file "Lumtor.ini" (settings_location.h says where it lives).
#include <string>

#include "core/app/context.h"

namespace lumtor {

inline constexpr const char* kSettingsSection = "Configuracao";
inline constexpr const char* kAutoWriteKey = "AutoGravar";
inline constexpr const char* kClearComDbKey = "LimpaLista";
inline constexpr const char* kAutoTestKey = "AutoModoTeste";
// Ours alone: older copies of the program pass over it. On unless it says 0.
inline constexpr const char* kRecordKey = "GravaRegistro";

std::string settingsFilePath(const Context& ctx);
// Reads AutoGravar, LimpaLista and AutoModoTeste into AutoWrite, ClearComDb and AutoTest, and
// whether sessions are recorded.
void loadSettings(Context& ctx);

}  // namespace lumtor
