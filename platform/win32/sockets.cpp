// IPv4 TCP and UDP sockets on Winsock 2.
//
// The error numbers programs see are Winsock's own (WSAGetLastError): they
// are the classic numbers the command set was made on (10035 would-block,
// 10054 reset, 10061 refused, ... 11001..11003 for host lookups), and the
// messages are the system's (FormatMessageW).
//
// A SOCKET is a kernel handle; the interface holds it as an int. Handle
// values are defined to fit in 32 bits (they are shared with 32-bit
// processes), so the cast keeps them intact; -1 is INVALID_SOCKET.
//
// Windows raises no signal on a write to a closed connection, so sends need
// nothing in place of MSG_NOSIGNAL.
#include "platform/sockets.h"

#include "platform/win32/system_headers.h"
// After winsock2.h: the address helpers, the adapters' addresses, the
// extension codes of WSAIoctl.
#include <iphlpapi.h>
#include <mswsock.h>
#include <ws2tcpip.h>

#include <climits>

#include "platform/win32/system_text.h"

namespace {

thread_local PlatformSocketError t_last;

// The outcome of a Winsock call: its error (0 for success) becomes the last
// error, number and cause at once.
void record(int e) {
  t_last.code = e;
  t_last.sys = e;
  t_last.lookup = false;
  t_last.text = nullptr;
}

void record_last() { record(WSAGetLastError()); }

// Winsock is started once, on the first socket call of the process, and
// stays up until the process ends.
bool winsock_ready() {
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) record(started);
  return started == 0;
}

SOCKET sock(int s) { return s < 0 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<unsigned int>(s)); }
int handle_number(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(s); }

// The socket behind a handle number, with the error a POSIX system gives for
// a descriptor that is no socket when there is none.
bool usable(int s) {
  if (!winsock_ready()) return false;
  if (s >= 0) return true;
  record(WSAENOTSOCK);
  return false;
}

sockaddr_in make_addr(uint32_t address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(address);
  return a;
}

// Waits until the socket can be written to (or, with `failure`, has failed
// to connect); -1 on an error of the wait itself.
int wait_for(SOCKET s, int timeout_ms, bool failure) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // A failed connect shows in the exception set on Windows, not as writable.
  const int r = select(0, nullptr, &writable, failure ? &failed : nullptr, timeout_ms < 0 ? nullptr : &tv);
  if (r < 0) record_last();
  return r;
}

bool is_udp(SOCKET s) {
  int type = 0;
  int len = sizeof type;
  return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0 && type == SOCK_DGRAM;
}

}  // namespace

int platform_socket_error() { return t_last.code; }

void platform_socket_set_error(int code, const char* text) {
  t_last.code = code;
  t_last.sys = 0;
  t_last.lookup = false;
  t_last.text = text;
}

void platform_socket_clear_error() { platform_socket_set_error(0, nullptr); }

PlatformSocketError platform_socket_last_error() { return t_last; }

void platform_socket_restore_error(const PlatformSocketError& e) { t_last = e; }

std::string platform_socket_error_text() {
  if (t_last.code == 0) return "";
  if (t_last.text != nullptr) return t_last.text;
  if (t_last.sys != 0) return tmx::platform::system_message(static_cast<unsigned long>(t_last.sys));
  return "unknown error";
}

int platform_socket_open(bool udp) {
  if (!winsock_ready()) return -1;
  // Never inherited by a started program. Systems before Windows 7 SP1 do
  // not know the flag: the handle is made uninheritable afterwards there.
  SOCKET s = WSASocketW(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    s = WSASocketW(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP, nullptr, 0,
                   WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  }
  if (s == INVALID_SOCKET) {
    record_last();
    return -1;
  }
  if (udp) {
    // An ICMP "port unreachable" for an earlier datagram would otherwise
    // fail the next receive with 10054, as if a connection were reset: a
    // datagram socket has none, and stays usable.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  }
  record(0);
  return handle_number(s);
}

// POSIX's SO_REUSEADDR lets a listener bind a port whose old connections
// wait out TIME_WAIT, which Windows allows anyway; Windows's SO_REUSEADDR
// would let a second listener take a port in use, which POSIX refuses. So a
// stream socket gets nothing. A datagram socket gets it: on both systems it
// lets several sockets share a port (broadcast listeners on one machine).
bool platform_socket_reuse_address(int s) {
  if (!usable(s)) return false;
  bool ok = true;
  if (is_udp(sock(s))) {
    BOOL on = TRUE;
    ok = setsockopt(sock(s), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) == 0;
  } else {
    // Asks the socket something so a handle that is none fails as on POSIX.
    int type = 0;
    int len = sizeof type;
    ok = getsockopt(sock(s), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0;
  }
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_socket_broadcast(int s) {
  if (!usable(s)) return false;
  BOOL on = TRUE;
  const bool ok = setsockopt(sock(s), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0;
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_socket_blocking(int s, bool blocking) {
  if (!usable(s)) return false;
  u_long non_blocking = blocking ? 0 : 1;
  const bool ok = ioctlsocket(sock(s), FIONBIO, &non_blocking) == 0;
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_socket_bind(int s, uint32_t address, int port) {
  if (!usable(s)) return false;
  sockaddr_in a = make_addr(address, port);
  const bool ok = bind(sock(s), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_socket_listen(int s, int backlog) {
  if (!usable(s)) return false;
  const bool ok = listen(sock(s), backlog) == 0;
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_socket_local(int s, uint32_t& address, int& port) {
  if (s < 0 || !winsock_ready()) return false;
  sockaddr_in a{};
  int len = sizeof a;
  if (getsockname(sock(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) return false;
  address = ntohl(a.sin_addr.s_addr);
  port = ntohs(a.sin_port);
  return true;
}

int platform_socket_accept(int s, uint32_t& address, int& port) {
  if (!usable(s)) return -1;
  sockaddr_in a{};
  int len = sizeof a;
  SOCKET c = accept(sock(s), reinterpret_cast<sockaddr*>(&a), &len);
  if (c == INVALID_SOCKET) {
    record_last();
    return -1;
  }
  // A Windows connection takes the listener's non-blocking mode (a POSIX
  // one starts blocking), and the listener's inheritance.
  u_long non_blocking = 0;
  ioctlsocket(c, FIONBIO, &non_blocking);
  SetHandleInformation(reinterpret_cast<HANDLE>(c), HANDLE_FLAG_INHERIT, 0);
  address = ntohl(a.sin_addr.s_addr);
  port = ntohs(a.sin_port);
  record(0);
  return handle_number(c);
}

int platform_socket_connect(int s, uint32_t address, int port) {
  if (!usable(s)) return -1;
  sockaddr_in a = make_addr(address, port);
  if (connect(sock(s), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    record(0);
    return 0;
  }
  const int e = WSAGetLastError();
  record(e);
  // A non-blocking connect under way is 10035 on Windows (10036 on POSIX).
  return (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR) ? 1 : -1;
}

int platform_socket_connect_wait(int s, int timeout_ms) {
  if (!usable(s)) return -1;
  const int r = wait_for(sock(s), timeout_ms, true);
  if (r == 0) return 0;
  if (r < 0) return -1;
  int err = 0;
  int len = sizeof err;
  if (getsockopt(sock(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) err = WSAGetLastError();
  record(err);
  return err == 0 ? 1 : -1;
}

int64_t platform_socket_send(int s, const void* bytes, int64_t n, bool to, uint32_t address, int port) {
  if (!usable(s)) return -1;
  // One call takes at most INT_MAX bytes; the caller sends the rest.
  const int len = static_cast<int>(n < INT_MAX ? n : INT_MAX);
  const char* data = static_cast<const char*>(bytes);
  int r;
  if (to) {
    sockaddr_in a = make_addr(address, port);
    r = sendto(sock(s), data, len, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    r = send(sock(s), data, len, 0);
  }
  record(r == SOCKET_ERROR ? WSAGetLastError() : 0);
  return r == SOCKET_ERROR ? -1 : r;
}

bool platform_socket_wait_writable(int s, int timeout_ms) {
  if (s < 0 || !winsock_ready()) return false;
  const PlatformSocketError kept = t_last;
  const bool ok = wait_for(sock(s), timeout_ms, false) > 0;
  t_last = kept;
  return ok;
}

int64_t platform_socket_recv(int s, void* buffer, int64_t n, bool wait) {
  if (!usable(s)) return -1;
  if (!wait) {
    // Windows has no per-call "do not wait": a receive that would wait is
    // not made. Readable means bytes, the peer's end, or an error, each of
    // which the receive then returns at once.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sock(s), &readable);
    timeval now{0, 0};
    const int r = select(0, &readable, nullptr, nullptr, &now);
    if (r < 0) {
      record_last();
      return -1;
    }
    if (r == 0) {
      record(WSAEWOULDBLOCK);
      return -1;
    }
  }
  const int len = static_cast<int>(n < INT_MAX ? n : INT_MAX);
  const int r = recv(sock(s), static_cast<char*>(buffer), len, 0);
  record(r == SOCKET_ERROR ? WSAGetLastError() : 0);
  return r == SOCKET_ERROR ? -1 : r;
}

int64_t platform_socket_ready(int s) {
  if (s < 0 || !winsock_ready()) return 0;
  u_long n = 0;
  return ioctlsocket(sock(s), FIONREAD, &n) == 0 ? static_cast<int64_t>(n) : 0;
}

int64_t platform_socket_recv_datagram(int s, void* buffer, int64_t n, uint32_t& from, int& from_port, bool& taken) {
  taken = false;
  if (!usable(s)) return -1;
  const int len = static_cast<int>(n < INT_MAX ? n : INT_MAX);
  for (int attempt = 0;; ++attempt) {
    sockaddr_in a{};
    int alen = sizeof a;
    const int r = recvfrom(sock(s), static_cast<char*>(buffer), len, 0, reinterpret_cast<sockaddr*>(&a), &alen);
    const int e = r == SOCKET_ERROR ? WSAGetLastError() : 0;
    // A "port unreachable" that slipped past SIO_UDP_CONNRESET (a stack
    // without it) belongs to an earlier send, not to a datagram: the
    // receive goes on to the next one.
    if ((e == WSAECONNRESET || e == WSAENETRESET) && attempt < 64) continue;
    // A datagram longer than the room is taken and dropped by Windows
    // itself, with 10040 and its first bytes in the buffer.
    taken = r != SOCKET_ERROR || e == WSAEMSGSIZE;
    if (taken && alen >= static_cast<int>(sizeof a) && a.sin_family == AF_INET) {
      from = ntohl(a.sin_addr.s_addr);
      from_port = ntohs(a.sin_port);
    }
    record(e);
    return r == SOCKET_ERROR ? -1 : r;
  }
}

bool platform_socket_close_hard(int s) {
  if (!usable(s)) return false;
  linger l{1, 0};
  setsockopt(sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  shutdown(sock(s), SD_BOTH);
  const bool ok = closesocket(sock(s)) == 0;
  record(ok ? 0 : WSAGetLastError());
  return ok;
}

bool platform_resolve_host(const std::string& name, uint32_t& address) {
  if (!winsock_ready()) return false;
  std::wstring wide;
  if (!tmx::platform::to_wide(name, wide)) {
    platform_socket_set_error(WSAHOST_NOT_FOUND, "the host name is not UTF-8");
    return false;
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  ADDRINFOW* res = nullptr;
  const int rc = GetAddrInfoW(wide.c_str(), nullptr, &hints, &res);
  if (rc != 0 || res == nullptr) {
    if (rc == 0) {
      platform_socket_set_error(WSAHOST_NOT_FOUND, "the name has no IPv4 address");
    } else {
      // The lookup's own numbers; a name without an address record
      // (11004) is a name not found, as on POSIX systems. The message stays
      // the cause's.
      t_last.code = rc == WSANO_DATA ? WSAHOST_NOT_FOUND : rc;
      t_last.sys = rc;
      t_last.lookup = rc >= WSAHOST_NOT_FOUND && rc <= WSANO_DATA;
      t_last.text = nullptr;
    }
    if (res) FreeAddrInfoW(res);
    return false;
  }
  address = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
  FreeAddrInfoW(res);
  record(0);
  return true;
}

std::vector<uint32_t> platform_local_addresses() {
  std::vector<uint32_t> out;
  if (!winsock_ready()) return out;
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    rc = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (rc != NO_ERROR) return out;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    for (auto* u = adapter->FirstUnicastAddress; u; u = u->Next) {
      const sockaddr* sa = u->Address.lpSockaddr;
      if (!sa || sa->sa_family != AF_INET) continue;
      const uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
      if (a != 0x7F000001u) out.push_back(a);
    }
  }
  return out;
}
