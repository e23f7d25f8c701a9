#include <windows.h>

#include <string>
#include <vector>

#include "../main.h"

namespace {

std::string toUtf8(const wchar_t* text) {
  int wide = static_cast<int>(wcslen(text));
  if (wide == 0) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, wide, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

// The GUI-subsystem entry point: the wide command line, so "--run" and folder names in any script
// arrive intact.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(toUtf8(argv[i]));
  return kavrel::hostMain(args);
}
