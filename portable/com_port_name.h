#pragma once
// The numbers of COM names, as both platforms read them from the user and the settings.
#include <string>

namespace lumtor::portable {

// A port number written in decimal without a leading zero; 0 for anything else or too large.
int parsePortNumber(const std::string& digits);
// "comN" in any case -> N; 0 when the name is not a COM name.
int comNumberOf(const std::string& name);
// n of a port name "COMn" in any case, or of a bare number n; 0 when it is no such name.
int comNumberOfName(const std::string& portName);

}  // namespace lumtor::portable
