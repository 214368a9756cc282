#pragma once
// The program's own settings file "Lumtor.ini" beside the executable.
#include <string>

#include "core/app/context.h"

namespace lumtor {

std::string settingsFilePath(const Context& ctx);
// Reads AutoGravar, LimpaLista and AutoModoTeste into AutoWrite, ClearComDb and AutoTest.
void loadSettings(Context& ctx);

}  // namespace lumtor
