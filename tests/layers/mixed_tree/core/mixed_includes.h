#pragma once
// A core/ file as the include check sees it: the standard library and core/ are allowed, the
// platform, the other layers and Qt are not.
#include <unistd.h>
#include <vector>

#include <cstdint>
#include "linux/com_names.h"
#include "core/text/bytes.h"
#include <QString>
# include <sys/stat.h>
