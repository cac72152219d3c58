/// \file
/// \brief TCP and UDP sockets over IPv4 in 1024 numbered slots.
///
/// A socket lives in a slot 0..1023 from the command that opens it
/// (net_tcp_listen(), net_tcp_accept(), net_tcp_connect(), net_udp_open())
/// until net_close() or the last net_shutdown(). Sockets are non-blocking
/// unless the program asks otherwise (net_set_blocking()): a receive that
/// finds nothing returns at once. Addresses are integers (int64_t) with the
/// first octet in the top byte: 192.168.0.1 is 3232235521.
///
/// \par Errors
/// No socket command ends the program, and none changes the engine's error
/// code: each leaves its own last error, which net_last_error_text() gives
/// as "<number> <message>" ("" for none). A command that reaches the system
/// and succeeds clears it; net_ip_text(), and net_remote_ip() and
/// net_remote_port() of a slot in range, leave it as it was.
/// The numbers are the classic socket numbers; the message is the system's
/// own for the call that failed, or the engine's for a failure it found
/// itself. The numbers a program meets:
/// | number | meaning |
/// |---|---|
/// | 8 | no free slot |
/// | 10013 | permission denied |
/// | 10022 | invalid argument |
/// | 10024 | too many open descriptors |
/// | 10035 | would block |
/// | 10036 | connect time-out (also a connect in progress) |
/// | 10038 | not a socket: a slot number outside 0..1023, or a free slot |
/// | 10039 | net_send() on a UDP slot that has heard no peer yet |
/// | 10040 | a receive size outside 1..64 MiB, or a datagram longer than the size asked for |
/// | 10048 | address in use |
/// | 10049 | address not available; also a port outside 0..65535 or an address outside 0..4294967295 (see below) |
/// | 10050, 10051, 10052 | network down, network unreachable, network reset |
/// | 10053, 10054 | connection aborted, connection reset by the peer (also a broken pipe) |
/// | 10055 | no buffer space |
/// | 10056, 10057 | connected already, not connected |
/// | 10060 | timed out (also a send the peer took nothing of for 5 seconds) |
/// | 10061 | connection refused |
/// | 10064, 10065 | host down, no route to the host |
/// | 11001 | host not found (11002: the lookup failed for now, 11003: it failed) |
/// | 20000 + e | a system failure with no classic number, e being the C library's errno (clear of every classic one) |
///
/// A port outside 0..65535 or an address outside 0..4294967295 is refused
/// before any system call.
#pragma once
#include <cstdint>

#include "tamblix/string.h"

/// \addtogroup sockets
/// @{

/// Starts the use of sockets; calls are counted.
///
/// The first call marks every slot free, closing any socket the program
/// opened before it (with a log line); later calls only count. The socket
/// commands also work without it.
///
/// \return 1
int net_init();

/// Ends one net_init(); the last one closes every slot.
///
/// \return The remaining count while calls of net_init() remain unmatched;
///         at the last call every slot is closed and the result is 0, or the
///         error number of a close that failed
int net_shutdown();

/// Opens a TCP socket that listens for connections on a port.
///
/// It listens on every local address, with room for 10 waiting connections;
/// the port can be taken again at once after a program ends.
///
/// \param port  port 0..65535; 0 lets the system choose one
///              (net_remote_port() of the slot then tells which)
/// \return The slot, or -1 (the last error says why: 8 no free slot, 10048
///         address in use, 10049 a port outside 0..65535, ...)
/// \par Example
/// \code int server = net_tcp_listen(5000); \endcode
int net_tcp_listen(int port);

/// Takes one waiting connection of a listening slot into a new slot
/// (non-blocking).
///
/// \param slot          a slot of net_tcp_listen()
/// \param[out] address  the peer's address, set only on success
/// \return The new slot, or -1: no connection waiting (error 10035), no free
///         slot (8, and the connection is closed), a free or unknown slot
///         (10038); also -1 for a UDP slot, with the last error cleared
/// \par Example
/// \code int64_t who; int client = net_tcp_accept(server, who); if (client >= 0) net_send(client, "hello"); \endcode
int net_tcp_accept(int slot, int64_t& address);

/// Connects to a TCP server, waiting for the connection up to a time-out.
///
/// \param host        a name ("example.org", "localhost") or a dotted address
///                    ("192.168.0.1"); "" is this machine: its first address
///                    other than the loopback, else 127.0.0.1
/// \param port        port 0..65535
/// \param timeout_ms  how long to wait, in milliseconds; 0 or less, or above
///                    30000, waits up to 30000
/// \return The slot of the connection (non-blocking), or -1: a name that
///         cannot be resolved (11001 ...), the time-out (10036), refused
///         (10061), no free slot (8), a port outside 0..65535 (10049)
/// \par Example
/// \code int s = net_tcp_connect("localhost", 5000, 2000); \endcode
int net_tcp_connect(const BasicString& host, int port, int timeout_ms);

/// Opens a UDP socket (broadcasts allowed, the port reusable at once).
///
/// \param port  local port 0..65535; 0 leaves the port to the system (it is
///              chosen at the first send)
/// \return The slot, or -1 (8 no free slot, 10048 port in use, 10049 a port
///         outside 0..65535, ...)
int net_udp_open(int port);

/// Sends a text's bytes on a slot.
///
/// A TCP slot sends every byte, going on after partial sends; when the
/// system's buffer is full it waits, and gives up when the peer takes nothing
/// for 5 seconds (10060). A UDP slot sends one datagram to the sender of its
/// last received datagram.
///
/// \param slot  slot 0..1023 holding a socket
/// \param text  the bytes to send (zero bytes included). An empty text gives
///              0 (a UDP slot sends an empty datagram); a free slot is an
///              error (10038) even then.
/// \return The number of bytes sent, or -1 (the last error says why; 10039
///         for a UDP slot that has heard no peer yet)
int net_send(int slot, const BasicString& text);

/// Sends a text as one datagram to an address and port, on a UDP slot.
///
/// \param slot     a UDP slot 0..1023
/// \param text     the bytes to send (may be empty)
/// \param address  the receiver, 0..4294967295 (255.255.255.255 broadcasts);
///                 outside: -1 with error 10049, nothing sent
/// \param port     the receiver's port 0..65535; outside: -1 with 10049
/// \return The number of bytes sent, or -1
/// \par Example
/// \code net_udp_send(u, "ping", net_host_ip("192.168.0.7"), 6000); \endcode
int net_udp_send(int slot, const BasicString& text, int64_t address, int port);

/// Receives what is waiting on a slot, without waiting (unless the slot was
/// made blocking).
///
/// A TCP slot gives what has arrived, up to `size` bytes. A UDP slot gives one
/// datagram and stores its sender for net_remote_ip() and net_remote_port()
/// (also for an empty or dropped datagram), so net_send() answers it. The
/// text's room follows what arrives, not the size asked for.
///
/// \param slot      slot 0..1023 holding a socket
/// \param[out] out  the bytes received; empty when none
/// \param size      the most bytes to take, 1..67108864 (64 MiB)
/// \return The number of bytes received; 0 when the peer closed or reset the
///         connection or an empty datagram came; -2 when nothing is waiting;
///         -1 on other errors: a size outside 1..64 MiB (10040), a datagram
///         longer than `size` (it is dropped; 10040), a free or unknown slot
///         (10038)
/// \par Example
/// \code BasicString msg; int n = net_recv(s, msg, 4096); if (n > 0) handle(msg); \endcode
int net_recv(int slot, BasicString& out, int size);

/// Closes the socket of a slot at once and frees the slot. The connection is
/// reset: bytes not yet sent are dropped.
///
/// \param slot  slot 0..1023
/// \return 1 when a socket was closed; 0 for a free slot or a slot number
///         outside 0..1023 (10038)
int net_close(int slot);

/// Makes a slot's socket blocking or non-blocking.
///
/// A blocking slot's net_recv() and net_tcp_accept() wait until something
/// arrives: the program (and its window) stops meanwhile.
///
/// \param slot      slot 0..1023 holding a socket
/// \param blocking  non-zero: blocking; 0: non-blocking (the default)
/// \return 0, or the error number (10038 for a free or unknown slot)
int net_set_blocking(int slot, int blocking);

/// Looks up the address of a host.
///
/// \param host  a name or a dotted address; "" is this machine, as in
///              net_tcp_connect()
/// \return The address (first octet in the top byte), or -1 when the name
///         cannot be resolved (11001, 11002 or 11003)
/// \par Example
/// \code int64_t a = net_host_ip("localhost");  // 2130706433, 127.0.0.1 \endcode
int64_t net_host_ip(const BasicString& host);

/// Writes an address as dotted text.
///
/// \param address  the address; only its low 32 bits count
/// \return The text, e.g. "192.168.0.1" for 3232235521
BasicString net_ip_text(int64_t address);

/// Gives the address of a slot's peer.
///
/// \param slot  slot 0..1023
/// \return The peer's address: the server of a connection, the client of an
///         accepted slot, the sender of a UDP slot's last datagram; a
///         listening slot gives its own address (0, every local address); 0
///         for a free slot or a number outside 0..1023 (10038)
int64_t net_remote_ip(int slot);

/// Gives the port of a slot's peer.
///
/// \param slot  slot 0..1023
/// \return The peer's port, as for net_remote_ip(); a listening slot gives
///         its own port (the one the system chose for port 0); 0 for a free
///         slot or a number outside 0..1023
int net_remote_port(int slot);

/// Gives the last socket error as text.
///
/// \return "<number> <message>" (e.g. "10061 Connection refused"), or ""
///         when the last socket command succeeded
BasicString net_last_error_text();

/// @}
