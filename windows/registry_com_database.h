#pragma once
// The COM port database as Windows keeps it: the value "ComDB" of
// HKLM\SYSTEM\CurrentControlSet\Control\COM Name Arbiter. The key is never created; writing it
// needs an administrator.
#include "core/platform/com_database.h"

namespace lumtor::windows_platform {

class RegistryComDatabase : public ComDatabase {
 public:
  // Throws ComDbWriteError with the reason and the fix when the key or the value refuses.
  void write(const std::array<std::uint8_t, 32>& image) override;
};

// The error told when Windows refused with `error`, while opening the key or setting the value.
ComDbWriteError comDbRefusal(unsigned long error);

// "SYSTEM\CurrentControlSet\Control\COM Name Arbiter" under HKEY_LOCAL_MACHINE.
extern const wchar_t* const kComNameArbiterKey;

}  // namespace lumtor::windows_platform
