#pragma once
// The lowest layer, reaching for a folder that has no layer.
#include <string>
#include "core/gadgets/widget.h"
