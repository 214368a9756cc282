#pragma once
// A folder that knows its neighbour on the same layer.
#include "core/text/bytes.h"
#include "core/network/socket.h"
