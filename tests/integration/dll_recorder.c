// A stand-in for a system DLL planted beside a program: when loaded it creates the file named like
// itself plus ".loaded", and the functions a program may import from the DLL it stands in for fail.
#define WIN32_LEAN_AND_MEAN  // keeps winsock.h, and its own declarations of these, out
#include <windows.h>
#include <wchar.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t mark[MAX_PATH + 8];
  DWORD n = GetModuleFileNameW(self, mark, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  wcscpy(mark + n, L".loaded");
  HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}

// What a program imports from MSWSOCK.dll to accept connections.
__declspec(dllexport) BOOL WINAPI AcceptEx(UINT_PTR listener, UINT_PTR accepted, void* buffer, DWORD receive,
                                           DWORD local, DWORD remote, DWORD* received, void* overlapped) {
  (void)listener, (void)accepted, (void)buffer, (void)receive, (void)local, (void)remote, (void)received,
      (void)overlapped;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

__declspec(dllexport) void WINAPI GetAcceptExSockaddrs(void* buffer, DWORD receive, DWORD local, DWORD remote,
                                                       void** localAddress, int* localSize, void** remoteAddress,
                                                       int* remoteSize) {
  (void)buffer, (void)receive, (void)local, (void)remote;
  *localAddress = *remoteAddress = NULL;
  *localSize = *remoteSize = 0;
}
