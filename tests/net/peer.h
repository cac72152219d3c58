// A peer the engine did not write: tests/net/net_peer.cpp on the loopback,
// started by the test; its first output line is its port.
#pragma once
#include <string>

#include "tests/common/test_os.h"

class NetPeer {
 public:
  explicit NetPeer(const std::string& mode, const std::string& arg = "")
      : child_({NET_PEER_EXE, mode, arg}) {
    const std::string first = child_.line();
    port_ = first.empty() ? -1 : std::stoi(first);
  }
  int port() const { return port_; }
  // The peer's next output line ("" at its end).
  std::string line() { return child_.line(); }
  // Waits for the peer to end; its exit status, or -1 after `seconds`.
  int wait(int seconds) { return child_.wait(seconds); }

 private:
  testos::Child child_;
  int port_ = -1;
};
