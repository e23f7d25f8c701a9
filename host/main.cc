#include "main.h"

namespace kavrel {

int hostMain(const std::vector<std::string>&) { return 0; }

}  // namespace kavrel
