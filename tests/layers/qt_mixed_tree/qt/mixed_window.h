#pragma once
// A window file that reaches the operating system itself: the check must name each such line.
#include <QWidget>
#include <vector>
#include <unistd.h>
#include "core/platform/launcher.h"
#include "linux/com_names.h"
#include <sys/wait.h>
#  include <spawn.h>
#include "qt/qt_dialogs.h"
