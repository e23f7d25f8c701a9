// AcceptEx and GetAcceptExSockaddrs, which Boost.Asio calls to accept connections, taken at run time
// from the listening socket's own provider, as Winsock means its extensions to be found, instead of
// imported from MSWSOCK.dll. That DLL is not one of those Windows always takes from System32: imported
// statically, it would be looked for beside the executable first (in Downloads, say), and a DLL planted
// there would run before wmain could restrict where libraries come from. The program links no import
// library for it, so these definitions are the only ones.

#include <winsock2.h>
// winsock2.h first.
#include <mswsock.h>

#include <atomic>

namespace {

std::atomic<LPFN_GETACCEPTEXSOCKADDRS> getAcceptExSockaddrs{nullptr};

// The extension function `id` of the provider behind `s`, or nullptr (WSAGetLastError says why).
template <typename Fn>
Fn extension(SOCKET s, GUID id) {
  Fn fn = nullptr;
  DWORD bytes = 0;
  if (::WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &fn, sizeof fn, &bytes, nullptr, nullptr) != 0)
    return nullptr;
  return fn;
}

// GetAcceptExSockaddrs has no socket to ask: it is taken from the listener at its first AcceptEx, or,
// should it come first, from a socket of the listener's kind made for the purpose.
LPFN_GETACCEPTEXSOCKADDRS sockaddrsFunction(SOCKET listener) {
  if (LPFN_GETACCEPTEXSOCKADDRS fn = getAcceptExSockaddrs.load()) return fn;
  SOCKET own = INVALID_SOCKET;
  if (listener == INVALID_SOCKET) listener = own = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  LPFN_GETACCEPTEXSOCKADDRS fn = nullptr;
  if (listener != INVALID_SOCKET) fn = extension<LPFN_GETACCEPTEXSOCKADDRS>(listener, WSAID_GETACCEPTEXSOCKADDRS);
  if (own != INVALID_SOCKET) ::closesocket(own);
  if (fn) getAcceptExSockaddrs.store(fn);
  return fn;
}

}  // namespace

extern "C" BOOL WINAPI AcceptEx(SOCKET listener, SOCKET accepted, PVOID buffer, DWORD receiveLength, DWORD localLength,
                                DWORD remoteLength, LPDWORD received, LPOVERLAPPED overlapped) {
  // Asked each time of the listener itself: a pointer is good for its provider only.
  auto fn = extension<LPFN_ACCEPTEX>(listener, WSAID_ACCEPTEX);
  if (!fn) return FALSE;
  sockaddrsFunction(listener);
  return fn(listener, accepted, buffer, receiveLength, localLength, remoteLength, received, overlapped);
}

extern "C" VOID WINAPI GetAcceptExSockaddrs(PVOID buffer, DWORD receiveLength, DWORD localLength, DWORD remoteLength,
                                            sockaddr** local, LPINT localSize, sockaddr** remote, LPINT remoteSize) {
  if (LPFN_GETACCEPTEXSOCKADDRS fn = sockaddrsFunction(INVALID_SOCKET)) {
    fn(buffer, receiveLength, localLength, remoteLength, local, localSize, remote, remoteSize);
    return;
  }
  // No provider to ask: no addresses, which the caller reads as empty.
  *local = *remote = nullptr;
  *localSize = *remoteSize = 0;
}
