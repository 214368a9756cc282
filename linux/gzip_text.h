#pragma once
// The record's gzip text, shared with Windows (portable/gzip_text.h), under the Linux layer's names.
#include "portable/gzip_text.h"

namespace lumtor::linux_platform {
using portable::GzipWriter;
using portable::gunzip;
using portable::isGzip;
}  // namespace lumtor::linux_platform
