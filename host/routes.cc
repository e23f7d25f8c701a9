#include "routes.h"

#include "document_store.h"
#include "file_server.h"
#include "heartbeat.h"
#include "same_site.h"

namespace kavrel {

Router buildRoutes(Platform& os, BackupKeeper& backups) {
  Router router;
  // Only the farm is copied to the backups; the account stays in the data folder alone.
  BeforeReplace keepBackup = [&backups](const fs::path& target) { backups.beforeReplace(target); };
  router.exact("/api/state", sameSiteOnly(jsonFileHandler(os, "state.json", keepBackup)));
  router.exact("/api/account", sameSiteOnly(jsonFileHandler(os, "account.json")));
  router.exact("/api/heartbeat", heartbeatHandler);
  router.fallback(staticHandler());
  return router;
}

Handler hostHandler(Router routes) {
  return refuseOtherSites([routes = std::move(routes)](const Request& req) { return routes.route(req); });
}

}  // namespace kavrel
