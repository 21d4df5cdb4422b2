#pragma once

// The poll array is shared with the parameter panel's commands, one layer down.
#include "radio/PollArray.h"
