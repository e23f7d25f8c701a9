#pragma once

#include "backups.h"
#include "platform/platform.h"
#include "router.h"

namespace kavrel {

// The host's route table: the farm and the account (for our own pages only; saves of the farm keep a
// backup copy first), the heartbeat, and the client's files at "/".
Router buildRoutes(Platform& os, BackupKeeper& backups);

// Everything the host answers: what other sites ask for is refused before the table sees it.
Handler hostHandler(Router routes);

}  // namespace kavrel
