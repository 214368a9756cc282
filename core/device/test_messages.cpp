#include "core/device/test_messages.h"

namespace lumtor {

void TestMessages::edTMChange() {}
void TestMessages::edMsgChange() {}
void TestMessages::btnMsgClick() {}
void TestMessages::btnLimpaClick() {}

}  // namespace lumtor
