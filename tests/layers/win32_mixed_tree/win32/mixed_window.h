#pragma once
// A window file that reaches behind the presenter: the check must name each such line.
#include <windows.h>
#include "core/ui/controls.h"
#include "core/device/test_mode.h"
#include "core/app/lumtor.h"
#  include "core/commissioning/commissioning_run.h"
#include <core/serial/switcher_line.h>
#include "core/platform/dialogs.h"
#include "core/serials/not_the_line.h"
