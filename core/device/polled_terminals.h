#pragma once
// The terminals test mode polls in turn: 00 to 10.
namespace lumtor {

inline constexpr int kLastPolledTerminal = 10;
inline constexpr bool isPolledTerminal(long long address) { return address >= 0 && address <= kLastPolledTerminal; }

}  // namespace lumtor
