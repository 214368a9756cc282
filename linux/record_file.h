#pragma once
// A session record's file read whole (portable/record_file.h, shared with Windows), under the
// Linux layer's names.
#include "portable/record_file.h"

namespace lumtor::linux_platform {
using portable::kMaxRecordBytes;
using portable::readRecordFile;
}  // namespace lumtor::linux_platform
