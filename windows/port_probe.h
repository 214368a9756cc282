#pragma once
// Whether a COM port of this machine can be opened now. Windows tells it only to an open: the
// port is opened and closed at once, nothing written and its line settings left as they are.
#include <string>

namespace lumtor::windows_platform {

// Why the port `portName` (COMn) cannot be opened now, in one sentence; "" when it can.
std::string localPortProblem(const std::string& portName);

}  // namespace lumtor::windows_platform
