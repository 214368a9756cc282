#pragma once
// A form model that reaches into an activity, though the activity stands below it.
#include "core/text/bytes.h"
#include "core/device/activity.h"
