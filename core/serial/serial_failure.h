#pragma once
// What a failed serial step means to a technician: the advice (device, reason, fix) shown under
// the message.
#include <string>

#include "core/platform/serial_device.h"

namespace lumtor {

// Portuguese, Windows-1252: "Dispositivo: ...", "Motivo: ...", "Solução: ..." lines.
Bytes serialFailureAdvice(const SerialFailure& failure);

// The command that gives `userName` the right to use serial ports.
std::string dialoutCommand(const std::string& userName);

}  // namespace lumtor
