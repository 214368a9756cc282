#include "qt/font_preload.h"

#include <QFontDatabase>
#include <QStringList>

namespace lumtor::qt_ui {

// The font database is guarded by Qt for use from any thread; asking it anything fills it.
FontPreload::FontPreload() : reader_([] { QFontDatabase::families(); }) {}

FontPreload::~FontPreload() { reader_.join(); }

}  // namespace lumtor::qt_ui
