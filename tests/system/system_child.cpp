// A small program the system command tests start, the same on every system:
//   system_child exit N            ends with exit code N
//   system_child write FILE W...   writes "[W]" for each word W into FILE
//   system_child env FILE NAME     writes the variable's value, or "unset", into FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
    std::string text;
    for (int i = 3; i < argc; ++i) text += std::string("[") + argv[i] + "]";
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 2;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0 ? 0 : 2;
  }
  if (argc >= 4 && std::strcmp(argv[1], "env") == 0) {
    const char* v = std::getenv(argv[3]);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 2;
    std::fputs(v ? v : "unset", f);
    return std::fclose(f) == 0 ? 0 : 2;
  }
  std::fprintf(stderr, "usage: system_child exit N | write FILE WORD... | env FILE NAME\n");
  return 64;
}
