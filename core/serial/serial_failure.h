#pragma once
// What a failed serial step means to a technician: the advice (device, reason, fix) shown under
// the message.
#include <exception>
#include <string>

#include "core/platform/serial_device.h"

namespace lumtor {

// Portuguese, Windows-1252: "Dispositivo: ...", "Motivo: ...", "Solução: ..." lines.
Bytes serialFailureAdvice(const SerialFailure& failure);

// "Falha ao abrir a porta COMn", then what the system said of it and what to do.
Bytes openFailureText(const Bytes& port, const std::exception_ptr& error);

// The command that gives `userName` the right to use serial ports.
std::string dialoutCommand(const std::string& userName);

}  // namespace lumtor
