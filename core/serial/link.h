#pragma once
// The serial link's routines and the port's open/close handlers.
#include "core/app/context.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate);
void SetCustomBaud(ComPort& port, int bitsPerSecond);
// Panel 1: "Conectado [" + edPorta + speed suffix.
void ShowConnectedStatus(Context& ctx);
void ComPort1AfterOpen(Context& ctx);
void ComPort1BeforeClose(Context& ctx);

}  // namespace lumtor
