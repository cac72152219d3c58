// Plain sockets for the test's peers (net_peer.cpp): the system's own socket
// calls, not the engine's, behind a few functions implemented per system in
// tests/net/posix/ and tests/net/win32/. IPv4 only; the loopback only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace peer {

using Sock = intptr_t;
constexpr Sock kNoSock = -1;

// Once before any other call (the socket library; enough descriptors).
void start();
Sock tcp();
Sock udp();
// Binds to 127.0.0.1 at `port` (0: any free port).
bool bind_loopback(Sock s, int port);
int local_port(Sock s);
bool listen(Sock s, int backlog);
Sock accept(Sock s);
// To 127.0.0.1 at `port`; false when the connect failed (or, when not
// blocking, did not start).
bool connect(Sock s, int port);
bool set_blocking(Sock s, bool blocking);
// Receives wait at most this long (then fail).
bool set_receive_timeout(Sock s, int ms);
// A close of this socket resets the connection (zero linger).
bool set_linger_reset(Sock s);
// Bytes sent or received; -1 on failure (a time-out too), 0 when the peer
// closed (receive).
int64_t send(Sock s, const void* bytes, size_t n);
int64_t recv(Sock s, void* buffer, size_t n);
int64_t send_to(Sock s, const void* bytes, size_t n, int port);
// `port` gets the sender's port.
int64_t recv_from(Sock s, void* buffer, size_t n, int& port);
void close(Sock s);
// The indexes of the sockets that have bytes (or an end) to read, waiting up
// to timeout_ms for the first.
std::vector<size_t> readable(const std::vector<Sock>& socks, int timeout_ms);

}  // namespace peer
