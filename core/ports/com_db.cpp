#include "core/ports/com_db.h"

#include <stdexcept>

namespace lumtor {

namespace {
constexpr const char* kWriteFailed = "Failed to set data for 'ComDB'";
}

void ResetComDb(Context& ctx) {
  ctx.vars.ComDbImage[0] = 0x0F;  // COM1 to COM4 stay taken, every other number is freed
  try {
    ctx.platform.comDb.write(ctx.vars.ComDbImage);
  } catch (const std::exception&) {
    // Whatever the store's own reason, the user sees the one message of a failed write.
    throw std::runtime_error(kWriteFailed);
  }
}

}  // namespace lumtor
