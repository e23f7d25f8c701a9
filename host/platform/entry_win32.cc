#include <windows.h>

#include <string>
#include <vector>

#include "../main.h"
#include "platform.h"

// The GUI-subsystem entry point: the wide command line, so "--run" and folder names in any script
// arrive intact.
int wmain(int argc, wchar_t** argv) {
  // A DLL planted beside a downloaded copy must never be loaded: libraries come from System32 only.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(kavrel::utf8FromPath(argv[i]));
  return kavrel::hostMain(args);
}
