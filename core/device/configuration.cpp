#include "core/device/configuration.h"

namespace lumtor {

void DeviceConfiguration::btSTBAUDClick() {}
void DeviceConfiguration::btSTVEL485Click() {}
void DeviceConfiguration::btESCClick() {}
void DeviceConfiguration::btnGravarClick() {}
void DeviceConfiguration::tmConfigTimer() {}
void DeviceConfiguration::btnRestStatusClick() {}
void DeviceConfiguration::takeQueryReply() {}

}  // namespace lumtor
