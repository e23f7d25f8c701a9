/*
 * Replies with a fixed body marked no-store, so a cache does not answer for the running host.
 */
#include "heartbeat.h"

#include <string>

#include "version.h"

namespace kavrel {

Response heartbeatHandler(const Request&) {
  Response r;
  r.set("Cache-Control", "no-store");
  r.set("Content-Type", "text/plain; charset=utf-8");
  r.set(std::string(kVersionHeader), std::string(programVersionText()));
  r.setBody("ok");
  return r;
}

}  // namespace kavrel
