#include "core/settings/program_settings.h"

namespace lumtor {

std::string settingsFilePath(const Context& ctx) { return ctx.platform.locations.executableFolder + "Lumtor.ini"; }
void loadSettings(Context&) {}

}  // namespace lumtor
