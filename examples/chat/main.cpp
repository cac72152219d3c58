// Chat: two copies of this program talk over a TCP connection. Start one
// that waits for the other, then one that connects to it:
//
//   chat --listen 5555
//   chat --connect 127.0.0.1 5555
//
// Type a line and press Enter to send it; both windows show what was said.
// Escape ends the program. Two more options help a script drive it:
//   --say TEXT   sends TEXT as soon as the connection is made (repeatable)
//   --leave      ends the program once every --say line is sent and one
//                line came from the other side
//
// The program reads its own options, so it tells the engine so
// (reads_own_options) and reads argv before run_program.
#include <tamblix.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxLines = 14;  // lines kept on screen
constexpr int kMaxSay = 8;

// ---- the options, read by main() ----
bool g_listen = false;
BasicString g_host;
int g_port = 0;
const char* g_say[kMaxSay];
int g_say_count = 0;
bool g_leave = false;

// ---- the connection ----
int g_listener = -1;     // listening socket's slot (the --listen side)
int g_peer = -1;         // connected socket's slot; -1: not connected
BasicString g_incoming;  // received bytes not yet ending in a line feed
BasicString g_typed;     // the line being typed
BasicString g_lines[kMaxLines];
int g_line_count = 0;
int g_received = 0, g_sent = 0;
BasicString g_first_received;

void write_state(std::FILE* out) {
  // Only letters, digits and simple punctuation reach the state (see
  // receive()), so the texts need no escaping.
  std::fprintf(out, "{\"connected\": %d, \"sent\": %d, \"received\": %d, \"first_received\": \"%s\"}\n",
               g_peer >= 0 ? 1 : 0, g_sent, g_received, g_first_received.c_str());
}

// Adds a line to the scrolling list on screen.
void show(const BasicString& line) {
  if (g_line_count == kMaxLines) {
    for (int i = 1; i < kMaxLines; ++i) g_lines[i - 1] = g_lines[i];
    --g_line_count;
  }
  g_lines[g_line_count++] = line;
}

void send_line(const BasicString& text) {
  if (g_peer < 0 || text.empty()) return;
  // A line feed marks the end of each message: TCP delivers a stream of
  // bytes, not messages, so the receiver needs a way to find the ends.
  if (net_send(g_peer, text + "\n") < 0) {
    show("send failed: " + net_last_error_text());
    return;
  }
  ++g_sent;
  show("me: " + text);
}

// Tries once to get a connection: accept on the listening side, connect on
// the other (retried by the caller every half second until it works).
void try_connect() {
  if (g_listen) {
    int64_t address = 0;
    g_peer = net_tcp_accept(g_listener, address);
    if (g_peer >= 0) show("connected to " + net_ip_text(address));
  } else {
    g_peer = net_tcp_connect(g_host, g_port, 1000);
    if (g_peer >= 0) show("connected to " + g_host);
  }
  if (g_peer >= 0)
    for (int i = 0; i < g_say_count; ++i) send_line(g_say[i]);
}

// Reads what has arrived and shows every complete line.
void receive() {
  BasicString chunk;
  int n = net_recv(g_peer, chunk, 4096);
  if (n == -2) return;  // nothing waiting
  if (n <= 0) {         // 0: the other side left; -1: an error
    show("the other side left");
    net_close(g_peer);
    g_peer = -1;
    return;
  }
  g_incoming += chunk;
  // rt_instr gives the 0-based place of the line feed, or -1.
  for (int end = rt_instr(g_incoming, "\n", 0); end >= 0; end = rt_instr(g_incoming, "\n", 0)) {
    BasicString line = rt_mid(g_incoming, 0, end);
    g_incoming = rt_mid(g_incoming, end + 1, -1);  // -1: up to the end
    // Keep printable characters only: the other side may send anything.
    BasicString clean;
    for (uint32_t i = 0; i < line.length() && clean.length() < 200; ++i)
      if (line[i] >= ' ' && line[i] != '"' && line[i] != '\\' && line[i] != 127) clean += line[i];
    if (g_received++ == 0) g_first_received = clean;
    show("them: " + clean);
  }
}

void settings() {
  g_program_settings.width = 640;
  g_program_settings.height = 480;
  g_program_settings.frameRate = 60;
  // A window in the background normally pauses its program. A chat must
  // keep receiving while you type in the other window: the debug setting
  // turns the pausing off (and adds an end report to the error log).
  g_program_settings.debug = 1;
  rt_app_name() = g_listen ? "Chat (listening)" : "Chat (connecting)";
}

double main_routine() {
  sys_set_state_writer(write_state);
  net_init();
  if (g_listen) {
    g_listener = net_tcp_listen(g_port);
    if (g_listener < 0) {
      show("cannot listen on port " + int_to_text(g_port) + ": " + net_last_error_text());
    } else {
      show("waiting for the other side...");
    }
  } else {
    show("connecting to " + g_host + "...");
  }

  for (int frame = 0;; ++frame) {
    if (g_peer < 0 && frame % 30 == 0 && (!g_listen || g_listener >= 0)) try_connect();
    if (g_peer >= 0) receive();
    // With --leave, this frame is the last one.
    bool leaving = g_leave && g_received > 0 && g_sent == g_say_count;

    // Typed characters come one by one; Enter sends, Backspace deletes.
    for (BasicString c = inp_inkey(); !c.empty(); c = inp_inkey()) {
      if (c[0] == '\r' || c[0] == '\n') {
        send_line(g_typed);
        g_typed = "";
      } else if (c[0] == '\b') {
        if (!g_typed.empty()) g_typed = rt_mid(g_typed, 0, static_cast<int>(g_typed.length()) - 1);
      } else if (c[0] >= ' ' && g_typed.length() < 60) {
        g_typed += c;
      }
    }

    gfx_set_font(0, 2);
    for (int i = 0; i < g_line_count; ++i) gfx_print(g_lines[i], 10, 10 + 24 * i, 1);
    gfx_draw_rect(0, 430, 640, 50, 0x402020);
    gfx_print("> " + g_typed + "_", 10, 444, 1);
    sys_show_screen();
    if (leaving) break;
  }
  net_shutdown();  // closes every socket
  sys_end();
  return 0;
}

const SubEntry subs[] = {{nullptr, nullptr}};

int usage() {
  std::fprintf(stderr,
               "usage: chat --listen PORT | --connect HOST PORT  [--say TEXT]... [--leave]  [engine options]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own options; the engine's (--frames, --state-out, ...)
  // are left for run_program.
  bool have_mode = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--listen") == 0 && i + 1 < argc) {
      g_listen = have_mode = true;
      g_port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--connect") == 0 && i + 2 < argc) {
      have_mode = true;
      g_host = argv[++i];
      g_port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--say") == 0 && i + 1 < argc && g_say_count < kMaxSay) {
      g_say[g_say_count++] = argv[++i];
    } else if (std::strcmp(argv[i], "--leave") == 0) {
      g_leave = true;
    }
  }
  if (!have_mode || g_port < 1 || g_port > 65535) return usage();

  TamblixProgram program{settings, main_routine, subs};
  program.reads_own_options = true;
  return run_program(argc, argv, program);
}
