#pragma once
// Resetting the COM port database: only COM1 to COM4 marked as taken.
#include "core/platform/com_database.h"

namespace lumtor {

void ResetComDb(ComDatabase& comDb);

// The reset as the window's close makes it: once a run, when the settings ask for it and no
// installed "CSerial.ini" holds the ports of the system that uses them. A failed reset throws,
// and is not tried again.
class ComDbResetOnClose {
 public:
  explicit ComDbResetOnClose(ComDatabase& comDb) : comDb_(comDb) {}
  void closing(bool asked, bool installedFileExists);

 private:
  ComDatabase& comDb_;
  bool tried_ = false;
};

}  // namespace lumtor
