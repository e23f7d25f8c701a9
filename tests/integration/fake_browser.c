// A stand-in browser for Windows tests: appends its own command line, as UTF-8, to the file named
// like the executable plus ".log", and ends. Built with -mwindows, so it opens nothing.
#include <windows.h>
#include <wchar.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
  (void)instance, (void)previous, (void)args, (void)show;
  wchar_t log[MAX_PATH + 8];
  DWORD n = GetModuleFileNameW(NULL, log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  wcscpy(log + n, L".log");
  HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* line = GetCommandLineW();
  char utf8[8192];
  int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8 - 1, NULL, NULL);
  if (size > 0) {
    utf8[size - 1] = '\n';
    DWORD written;
    WriteFile(file, utf8, (DWORD)size, &written, NULL);
  }
  CloseHandle(file);
  return 0;
}
