#pragma once
// An activity that reaches up into a window's model.
#include "core/serial/line.h"
#include "core/ui/controls.h"
