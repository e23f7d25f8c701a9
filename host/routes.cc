/*
 * Wires each address to its handler and puts the guards around it, so a handler is reached only
 * through the layers chosen here.
 */
#include "routes.h"

#include <utility>

#include "about.h"
#include "document_store.h"
#include "file_server.h"
#include "heartbeat.h"
#include "same_site.h"

namespace kavrel {

Router buildRoutes(Platform& os, BackupKeeper& backups, AccessGate& gate) {
  // The save hook below keeps a reference to `backups`, which must therefore outlive the returned
  // table.
  Router router;
  // Only the farm is copied to the backups; the account stays in the data folder alone.
  BeforeReplace keepBackup = [&backups](const fs::path& target) { backups.beforeReplace(target); };
  // The outermost check runs first: a foreign request gets its 403 before the gate or the JSON
  // check is asked.
  auto document = [&](Handler inner) { return sameSiteOnly(ownerOrWindow(gate, jsonPostsOnly(std::move(inner)))); };
  router.exact("/api/state", document(jsonFileHandler(os, "state.json", keepBackup)));
  router.exact("/api/account", document(jsonFileHandler(os, "account.json")));
  router.exact("/api/about", document(aboutHandler(os)));
  router.exact("/api/heartbeat", heartbeatHandler);
  router.exact("/api/hello", helloHandler(gate));
  router.exact("/api/window", windowCodeHandler(gate));
  router.exact("/open", openWindowHandler(gate));
  router.fallback(staticHandler());
  return router;
}

Handler hostHandler(Router routes) {
  return refuseOtherSites([routes = std::move(routes)](const Request& req) { return routes.route(req); });
}

}  // namespace kavrel
