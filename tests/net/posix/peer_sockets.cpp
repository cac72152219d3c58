// The peers' sockets on POSIX (tests/net/peer_sockets.h).
#include "tests/net/peer_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peer {

namespace {

// The port goes into network byte order through a 16-bit cast, and the address is 127.0.0.1.
sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Sock is an intptr_t so it can also hold Windows handles; on POSIX it is narrowed back to the int
// descriptor.
int fd(Sock s) { return static_cast<int>(s); }

}  // namespace

void start() {
  // With SIGPIPE ignored, writing to a closed peer fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // A thousand connections held at once.
  rlimit rl{};
  getrlimit(RLIMIT_NOFILE, &rl);
  // The soft limit becomes 2048, or the hard limit if that is lower (a hard limit of 1024 gives
  // 1024), enough for thousand_clients' 1000 sockets.
  rl.rlim_cur = rl.rlim_max < 2048 ? rl.rlim_max : 2048;
  setrlimit(RLIMIT_NOFILE, &rl);
}

Sock tcp() { return socket(AF_INET, SOCK_STREAM, 0); }
Sock udp() { return socket(AF_INET, SOCK_DGRAM, 0); }

bool bind_loopback(Sock s, int port) {
  const sockaddr_in a = loopback(port);
  return bind(fd(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

int local_port(Sock s) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  return ntohs(a.sin_port);
}

bool listen(Sock s, int backlog) { return ::listen(fd(s), backlog) == 0; }
Sock accept(Sock s) { return ::accept(fd(s), nullptr, nullptr); }

bool connect(Sock s, int port) {
  const sockaddr_in a = loopback(port);
  return ::connect(fd(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool set_blocking(Sock s, bool blocking) {
  // The current flags are read first so that only O_NONBLOCK changes.
  const int flags = fcntl(fd(s), F_GETFL);
  return fcntl(fd(s), F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool set_receive_timeout(Sock s, int ms) {
  // Milliseconds split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return setsockopt(fd(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool set_linger_reset(Sock s) {
  // Linger on with a zero time makes close send a reset and drop unsent bytes.
  linger l{1, 0};
  return setsockopt(fd(s), SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0;
}

// MSG_NOSIGNAL keeps this send from raising SIGPIPE even when start was not called.
int64_t send(Sock s, const void* bytes, size_t n) { return ::send(fd(s), bytes, n, MSG_NOSIGNAL); }
int64_t recv(Sock s, void* buffer, size_t n) { return ::recv(fd(s), buffer, n, 0); }

int64_t send_to(Sock s, const void* bytes, size_t n, int port) {
  const sockaddr_in a = loopback(port);
  return ::sendto(fd(s), bytes, n, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

int64_t recv_from(Sock s, void* buffer, size_t n, int& port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  const ssize_t got = ::recvfrom(fd(s), buffer, n, 0, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return got;
}

void close(Sock s) { ::close(fd(s)); }

std::vector<size_t> readable(const std::vector<Sock>& socks, int timeout_ms) {
  std::vector<pollfd> fds;
  for (Sock s : socks) fds.push_back(pollfd{fd(s), POLLIN, 0});
  std::vector<size_t> ready;
  // A time-out (0) and a poll failure (-1) both give an empty list; any nonzero revents, hang-up
  // or error included, counts as readable.
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return ready;
  for (size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents != 0) ready.push_back(i);
  return ready;
}

}  // namespace peer
