#pragma once
// The steps a serial device names when one fails: the first words of its EComPort's message,
// the same for a port of this machine and a port on the network.
namespace lumtor::serial_steps {

inline constexpr const char* kOpen = "Unable to open com port";
inline constexpr const char* kSettings = "Unable to apply the line settings";
inline constexpr const char* kWatch = "Unable to watch the com port";
inline constexpr const char* kWrite = "Unable to write to com port";
inline constexpr const char* kCount = "Unable to count the waiting bytes";
inline constexpr const char* kRead = "Unable to read from com port";
inline constexpr const char* kPresence = "The com port's device was removed";

}  // namespace lumtor::serial_steps
