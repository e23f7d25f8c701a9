#pragma once

#include "access.h"
#include "backups.h"
#include "platform/platform.h"
#include "router.h"

namespace kavrel {

// The host's route table: the farm and the account (for our own pages, and only with the user's key or
// the window's cookie; saves of the farm keep a backup copy first), the heartbeat, the doors a window and
// a second start come in by, and the client's files at "/".
Router buildRoutes(Platform& os, BackupKeeper& backups, AccessGate& gate);

// Everything the host answers: what other sites ask for is refused before the table sees it.
Handler hostHandler(Router routes);

}  // namespace kavrel
