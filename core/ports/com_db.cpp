#include "core/ports/com_db.h"

namespace lumtor {

void ResetComDb(Context&) {}

}  // namespace lumtor
