#pragma once

#include "platform/platform.h"
#include "takeover.h"

namespace kavrel {

// Removes the program and keeps the data: steps a running host down, then removes the installed
// program, its icons, its shortcuts and its uninstall entry. The data folder and the backups stay.
// On Windows a running program cannot delete its own file: the installed copy hands the removal to a
// copy of itself in the temporary folder, whose own file goes when it ends. Returns the exit status.
int uninstallProgram(Platform& os, PortHolder& holder);

}  // namespace kavrel
