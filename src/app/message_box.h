#pragma once
// Moved to the shell layer; kept here only for sources that still include it by this name.

#include "shell/message_box.h"
