#pragma once

#include <string>
#include <utility>
#include <vector>

#include "http_message.h"

namespace kavrel {

// The route table: exact paths first, then one catch-all. Only the path decides (not the query,
// not the method). A path that is not in canonical form is redirected before any handler runs.
// Built once before serving starts and only read afterwards, so it is safe to share between threads.
class Router {
 public:
  void exact(std::string path, Handler handler);
  void fallback(Handler handler);

  Response route(const Request& req) const;

 private:
  std::vector<std::pair<std::string, Handler>> exact_;
  Handler fallback_;
};

}  // namespace kavrel
