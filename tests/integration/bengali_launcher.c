// Starts a program with LOCALAPPDATA set to a folder under a Bengali user name ("রহিম উদ্দিন"),
// through the wide-character API: Wine's cmd would mangle such a name. The program is the first
// argument, started without arguments of its own; the launcher waits and passes its exit status on.
#include <windows.h>
#include <wchar.h>

static const wchar_t kLocalAppData[] =
    L"C:\\users\\Public\\\x09B0\x09B9\x09BF\x09AE \x0989\x09A6\x09CD\x09A6\x09BF\x09A8\\AppData\\Local";

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (!SetEnvironmentVariableW(L"LOCALAPPDATA", kLocalAppData)) return 3;
  static wchar_t line[32768];
  _snwprintf(line, 32767, L"\"%ls\"", argv[1]);
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(argv[1], line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 4;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (int)code;
}
