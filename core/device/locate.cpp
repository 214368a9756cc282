#include "core/device/locate.h"

namespace lumtor {

void DeviceLocate::btnIniciarClick() {}
void DeviceLocate::btnCancelarClick() {}
void DeviceLocate::btnPararClick() {}
void DeviceLocate::tmLocalizaTimer() {}

}  // namespace lumtor
