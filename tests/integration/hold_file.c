// Holds a file open the way a virus scanner or a search indexer may: reading, without letting
// anyone delete or rename over it, for the given milliseconds. Creates the file named third once
// the file is held, so a test knows when the hold has begun.
//   hold_file.exe FILE MILLISECONDS READY-FILE
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  Sleep((DWORD)_wtoi(argv[2]));
  CloseHandle(held);
  return 0;
}
