#pragma once
// Resetting the COM port database: only COM1 to COM4 marked as taken.
#include "core/app/context.h"

namespace lumtor {

void ResetComDb(Context& ctx);

}  // namespace lumtor
