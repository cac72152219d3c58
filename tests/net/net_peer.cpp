// The peers of the socket tests: small servers and clients on the loopback
// written with the system's own socket calls (not the engine's), one per
// mode. The first line a peer prints is its port (0 for a client); what it
// prints next is what the test reads back.
//
//   net_peer MODE [ARG]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/peer_sockets.h"

namespace {

using peer::Sock;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool send_all(Sock s, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    const int64_t n = peer::send(s, bytes.data() + off, bytes.size() - off);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// A listener on a free loopback port, its port printed.
Sock listener(int backlog) {
  const Sock s = peer::tcp();
  peer::bind_loopback(s, 0);
  peer::listen(s, backlog);
  say(std::to_string(peer::local_port(s)));
  return s;
}

Sock udp_socket() {
  const Sock s = peer::udp();
  peer::bind_loopback(s, 0);
  return s;
}

// Echoes one connection until its end.
int echo_server(const std::string&) {
  const Sock l = listener(5);
  const Sock c = peer::accept(l);
  char buf[65536];
  for (int64_t n; (n = peer::recv(c, buf, sizeof buf)) > 0;)
    if (!send_all(c, std::string(buf, static_cast<size_t>(n)))) break;
  return 0;
}

// A port nobody listens on: bound, printed and closed again.
int closed_port(const std::string&) {
  const Sock s = peer::tcp();
  peer::bind_loopback(s, 0);
  say(std::to_string(peer::local_port(s)));
  peer::close(s);
  sleep_ms(5000);
  return 0;
}

// Connects to the engine's listener, sends a greeting, prints the answer.
int greeting_client(const std::string& port) {
  say("0");
  const Sock c = peer::tcp();
  if (!peer::connect(c, std::stoi(port))) return 1;
  send_all(c, "ping from the peer");
  char buf[100];
  const int64_t n = peer::recv(c, buf, sizeof buf);
  say(n > 0 ? std::string(buf, static_cast<size_t>(n)) : "");
  return 0;
}

// Takes 16 MiB, slowly for the first MiB, and prints how much came.
int sink(const std::string&) {
  const Sock l = listener(1);
  const Sock c = peer::accept(l);
  std::vector<char> buf(65536);
  int64_t total = 0;
  while (total < 16 * 1024 * 1024) {
    const int64_t n = peer::recv(c, buf.data(), buf.size());
    if (n <= 0) break;
    total += n;
    if (total < 1024 * 1024) sleep_ms(1);
  }
  say(std::to_string(total));
  return 0;
}

// Reads a little and closes ("1": with a reset).
int close_after_read(const std::string& reset) {
  const Sock l = listener(1);
  const Sock c = peer::accept(l);
  char buf[10];
  peer::recv(c, buf, sizeof buf);
  if (reset == "1") peer::set_linger_reset(c);
  peer::close(c);
  say("closed");
  return 0;
}

// A listener that never accepts, its backlog filled by connections of its own.
int full_backlog(const std::string&) {
  const Sock s = peer::tcp();
  peer::bind_loopback(s, 0);
  peer::listen(s, 0);
  const int port = peer::local_port(s);
  for (int i = 0; i < 4; ++i) {
    const Sock c = peer::tcp();
    peer::set_blocking(c, false);
    peer::connect(c, port);
  }
  sleep_ms(300);
  say(std::to_string(port));
  sleep_ms(30000);
  return 0;
}

// Answers one datagram with "answer:" and its text.
int udp_answer(const std::string&) {
  const Sock s = udp_socket();
  say(std::to_string(peer::local_port(s)));
  char buf[100];
  int from = 0;
  const int64_t n = peer::recv_from(s, buf, sizeof buf, from);
  if (n < 0) return 1;
  const std::string answer = "answer:" + std::string(buf, static_cast<size_t>(n));
  peer::send_to(s, answer.data(), answer.size(), from);
  return 0;
}

// Sends "hi" to the engine's port and prints the answer.
int udp_client(const std::string& port) {
  const Sock s = peer::udp();
  peer::set_receive_timeout(s, 5000);
  say("0");
  peer::send_to(s, "hi", 2, std::stoi(port));
  char buf[100];
  int from = 0;
  const int64_t n = peer::recv_from(s, buf, sizeof buf, from);
  say(n >= 0 ? std::string(buf, static_cast<size_t>(n)) : "");
  return 0;
}

// Two sockets answer the engine's "go": ten bytes from the first, an empty
// datagram from the second, then "ok" from the first.
int udp_two_senders(const std::string&) {
  const Sock a = udp_socket(), b = udp_socket();
  peer::set_receive_timeout(a, 5000);
  say(std::to_string(peer::local_port(a)));
  say(std::to_string(peer::local_port(b)));
  char buf[100];
  int to = 0;
  if (peer::recv_from(a, buf, sizeof buf, to) < 0) return 1;
  peer::send_to(a, "0123456789", 10, to);
  peer::send_to(b, "", 0, to);
  peer::send_to(a, "ok", 2, to);
  return 0;
}

// Prints the length of each of two datagrams and answers each with "x".
int udp_lengths(const std::string&) {
  const Sock s = udp_socket();
  peer::set_receive_timeout(s, 5000);
  say(std::to_string(peer::local_port(s)));
  for (int i = 0; i < 2; ++i) {
    char buf[100];
    int to = 0;
    const int64_t n = peer::recv_from(s, buf, sizeof buf, to);
    if (n < 0) {
      say("nothing");
      continue;
    }
    say(std::to_string(n));
    peer::send_to(s, "x", 1, to);
  }
  return 0;
}

// 3 MiB of a pattern that shows a lost, doubled or moved block.
int pattern(const std::string&) {
  const Sock l = listener(1);
  const Sock c = peer::accept(l);
  std::string bytes(3u << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 8) * 7) & 255);
  send_all(c, bytes);
  char one;
  peer::recv(c, &one, 1);
  return 0;
}

// Accepts and never reads.
int never_reads(const std::string&) {
  const Sock l = listener(1);
  peer::accept(l);
  sleep_ms(60000);
  return 0;
}

// A thousand clients: all connections made first and held open together; then
// each sends its 1 KiB and waits for the echo. Prints how many came back whole.
int thousand_clients(const std::string& port_text) {
  const int port = std::stoi(port_text);
  say("0");
  std::vector<Sock> conns;
  for (int i = 0; i < 1000; ++i) {
    Sock c = peer::kNoSock;
    // A connection lost on the busy loopback is made again, as a client would.
    for (int attempt = 0; attempt < 5 && c == peer::kNoSock; ++attempt) {
      c = peer::tcp();
      if (!peer::connect(c, port)) {
        std::fprintf(stderr, "connect %d attempt %d failed\n", i, attempt);
        peer::close(c);
        c = peer::kNoSock;
      }
    }
    if (c == peer::kNoSock) return 1;
    conns.push_back(c);
  }
  std::vector<std::string> want(conns.size()), got(conns.size());
  for (size_t i = 0; i < conns.size(); ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%04d", static_cast<int>(i));
    for (int k = 0; k < 256; ++k) want[i] += id;
    send_all(conns[i], want[i]);
    peer::set_blocking(conns[i], false);
  }
  std::vector<size_t> open(conns.size());
  for (size_t i = 0; i < open.size(); ++i) open[i] = i;
  int ok = 0;
  char buf[4096];
  while (!open.empty()) {
    std::vector<Sock> socks;
    for (size_t i : open) socks.push_back(conns[i]);
    const std::vector<size_t> ready = peer::readable(socks, 30000);
    if (ready.empty()) break;
    std::vector<bool> done(open.size(), false);
    for (size_t r : ready) {
      const size_t i = open[r];
      const int64_t n = peer::recv(conns[i], buf, sizeof buf);
      if (n > 0) got[i].append(buf, static_cast<size_t>(n));
      if (got[i].size() >= 1024 || n <= 0) {
        ok += got[i] == want[i];
        peer::close(conns[i]);
        done[r] = true;
      }
    }
    std::vector<size_t> still;
    for (size_t r = 0; r < open.size(); ++r)
      if (!done[r]) still.push_back(open[r]);
    open.swap(still);
  }
  say(std::to_string(ok));
  return 0;
}

// 100 000 datagrams of six digits to the engine's port.
int datagrams(const std::string& port_text) {
  const int port = std::stoi(port_text);
  const Sock s = peer::udp();
  say("0");
  for (int i = 0; i < 100000; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", i);
    peer::send_to(s, text, 6, port);
    if (i % 500 == 0) sleep_ms(1);
  }
  say("sent");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, int (*)(const std::string&)> modes = {
      {"echo_server", echo_server},   {"closed_port", closed_port},   {"greeting_client", greeting_client},
      {"sink", sink},                 {"close_after_read", close_after_read}, {"full_backlog", full_backlog},
      {"udp_answer", udp_answer},     {"udp_client", udp_client},     {"udp_two_senders", udp_two_senders},
      {"udp_lengths", udp_lengths},   {"pattern", pattern},           {"never_reads", never_reads},
      {"thousand_clients", thousand_clients}, {"datagrams", datagrams},
  };
  const auto mode = argc > 1 ? modes.find(argv[1]) : modes.end();
  if (mode == modes.end()) {
    std::fprintf(stderr, "usage: net_peer MODE [ARG]\n");
    return 2;
  }
  peer::start();
  return mode->second(argc > 2 ? argv[2] : "");
}
