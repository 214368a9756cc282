#pragma once
#include "core/text/bytes.h"
