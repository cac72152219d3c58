// The peers' sockets on Windows (tests/net/peer_sockets.h): Winsock.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/net/peer_sockets.h"

namespace peer {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

SOCKET sock(Sock s) { return static_cast<SOCKET>(s); }
// Maps INVALID_SOCKET to kNoSock, so callers test one sentinel for a failed socket or accept.
Sock of(SOCKET s) { return s == INVALID_SOCKET ? kNoSock : static_cast<Sock>(s); }
// Winsock takes lengths as int, so sizes above INT_MAX are capped: a 3 GiB request moves at most
// 2147483647 bytes and returns that shorter count.
int clip(size_t n) { return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n); }

}  // namespace

// Asks for Winsock 2.2; this must run before tcp, udp or any other call here.
void start() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

Sock tcp() { return of(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); }
Sock udp() { return of(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)); }

bool bind_loopback(Sock s, int port) {
  const sockaddr_in a = loopback(port);
  return bind(sock(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

int local_port(Sock s) {
  sockaddr_in a{};
  // In/out length: getsockname reads the buffer size and writes back the size it filled.
  int len = sizeof a;
  // Returns -1 on failure; after binding port 0 this reads back the port the system chose.
  if (getsockname(sock(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  return ntohs(a.sin_port);
}

bool listen(Sock s, int backlog) { return ::listen(sock(s), backlog) == 0; }
Sock accept(Sock s) { return of(::accept(sock(s), nullptr, nullptr)); }

bool connect(Sock s, int port) {
  const sockaddr_in a = loopback(port);
  return ::connect(sock(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool set_blocking(Sock s, bool blocking) {
  // FIONBIO takes nonzero for non-blocking, so the flag is inverted.
  u_long on = blocking ? 0 : 1;
  return ioctlsocket(sock(s), FIONBIO, &on) == 0;
}

bool set_receive_timeout(Sock s, int ms) {
  // On Windows SO_RCVTIMEO takes a DWORD of milliseconds; 0 means wait without limit.
  const DWORD t = static_cast<DWORD>(ms);
  return setsockopt(sock(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof t) == 0;
}

bool set_linger_reset(Sock s) {
  // Linger on with a zero time makes closesocket reset the connection instead of closing it
  // gracefully.
  linger l{1, 0};
  return setsockopt(sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l) == 0;
}

int64_t send(Sock s, const void* bytes, size_t n) {
  // Returns the byte count, or SOCKET_ERROR (-1) widened to int64_t.
  return ::send(sock(s), static_cast<const char*>(bytes), clip(n), 0);
}
// Returns 0 when the peer closed in order, -1 on error, or the byte count.
int64_t recv(Sock s, void* buffer, size_t n) { return ::recv(sock(s), static_cast<char*>(buffer), clip(n), 0); }

int64_t send_to(Sock s, const void* bytes, size_t n, int port) {
  const sockaddr_in a = loopback(port);
  return ::sendto(sock(s), static_cast<const char*>(bytes), clip(n), 0, reinterpret_cast<const sockaddr*>(&a),
                  sizeof a);
}

int64_t recv_from(Sock s, void* buffer, size_t n, int& port) {
  sockaddr_in a{};
  int len = sizeof a;
  const int got = ::recvfrom(sock(s), static_cast<char*>(buffer), clip(n), 0, reinterpret_cast<sockaddr*>(&a), &len);
  // The sender's port, converted to host byte order.
  port = ntohs(a.sin_port);
  return got;
}

void close(Sock s) { closesocket(sock(s)); }

std::vector<size_t> readable(const std::vector<Sock>& socks, int timeout_ms) {
  std::vector<WSAPOLLFD> fds;
  // Each socket is polled for normal-data readability; any nonzero revents, including error or
  // hang-up flags, counts it as ready.
  for (Sock s : socks) fds.push_back(WSAPOLLFD{sock(s), POLLRDNORM, 0});
  std::vector<size_t> ready;
  // Times out, fails or gets nothing ready: returns an empty list. Otherwise the returned values
  // are indices into socks, not sockets.
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms) <= 0) return ready;
  for (size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents != 0) ready.push_back(i);
  return ready;
}

}  // namespace peer
