// A windowed program linked with the installed static library and packed
// with its media: one file that runs alone and reads its media from its end.
#include <tamblix.h>

#include <cstdio>

namespace {

void settings() {
  g_program_settings.width = 64;
  g_program_settings.height = 48;
  rt_app_name() = "One file";
}

double main_routine() {
  // The first line of each packed file (found by its plain name).
  BasicString hello, row;
  if (sys_open_file(0, "Media/hello.txt", 1)) sys_read_line(0, hello);
  if (sys_open_file(1, "level1.txt", 1)) sys_read_line(1, row);
  std::printf("%s; %s\n", hello.c_str(), row.c_str());
  std::fflush(stdout);
  sys_end();
  return 0;
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
