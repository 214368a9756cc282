#include "core/device/test_mode.h"

namespace lumtor {

void TestMode::btnIniciaModoTesteClick() {}
void TestMode::btnPararModoTesteClick() {}
void TestMode::tmProgramaTimer() {}
void TestMode::sgMonitorClick() {}

}  // namespace lumtor
