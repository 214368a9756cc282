#pragma once
// Resetting the COM port database: only COM1 to COM4 marked as taken.
#include "core/platform/com_database.h"

namespace lumtor {

void ResetComDb(ComDatabase& comDb);

}  // namespace lumtor
