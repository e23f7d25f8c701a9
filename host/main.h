#pragma once

#include <string>
#include <vector>

namespace kavrel {

// The program: installs itself when needed, then serves or hands over. `args` are the command-line
// arguments after the program's own name, as UTF-8. Returns the process's exit status.
int hostMain(const std::vector<std::string>& args);

}  // namespace kavrel
