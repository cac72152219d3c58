// pack: appends media to a program as the archive the engine reads from the
// end of its executable, and lists, checks and extracts such archives.
//
//   pack add EXE [-C DIR] NAME... -o OUT   copy EXE to OUT with NAME... packed
//   pack list FILE                          name, stored and unpacked size, ratio
//   pack extract FILE DIR                   unpack every entry into DIR
//   pack check FILE                         every entry unpacks to its size
//                                           (there is no checksum to check)
//
// Entry names are plain file names, read from the current directory or from
// the DIR of the last -C before them. Adding to a file that already ends in
// an archive replaces that archive.
//
// Archives may come from anywhere, so nothing in one is trusted: names are
// printed with their control characters escaped, a name the packer would not
// have written and the second of two names alike are never extracted, and an
// extracted file is a new file renamed into place, so a link already at its
// name is replaced rather than written through. Only regular files are read:
// a named pipe or a device is refused instead of waited on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive.h"
#include "file_access.h"

namespace {

const char kUsage[] =
    "usage: pack add EXE [-C DIR] NAME... -o OUT   OUT = EXE with NAME... packed onto its end\n"
    "       pack list FILE                         names and sizes of the entries\n"
    "       pack extract FILE DIR                  every entry into DIR\n"
    "       pack check FILE                        every entry unpacks to its recorded size\n"
    "                                              (no checksum: changed bytes go unseen)\n"
    "       pack --help                            what each command does and refuses\n";

const char kHelp[] =
    "\n"
    "add      copies EXE to OUT with the files NAME... packed onto its end (read from\n"
    "         the DIR of the last -C before them); an archive EXE already ends in is\n"
    "         replaced. Names are plain UTF-8 file names of at most 255 bytes without\n"
    "         control characters, no two alike ignoring case.\n"
    "list     prints each entry's name (control characters escaped as \\xHH), stored\n"
    "         and unpacked size.\n"
    "extract  writes every entry into DIR (made when missing) as a new file renamed\n"
    "         over whatever had its name. An entry with a name add refuses, or with\n"
    "         the name of an earlier entry (the engine only ever serves the first),\n"
    "         is skipped and the exit status is 1.\n"
    "check    unpacks every entry and finds: streams that do not unpack, entries\n"
    "         that unpack to another size than recorded, data outside the archive,\n"
    "         names add refuses, and names of earlier entries. It cannot find\n"
    "         changed bytes that still unpack to the recorded size: the archive\n"
    "         holds no checksum. Compare extracted files with the originals for that.\n"
    "\n"
    "Only regular files are read: named pipes, devices and folders are refused.\n"
    "Exit status: 0 done, 1 refused, damaged or failed, 2 wrong arguments.\n";

int usage_error(const std::string& what) {
  std::fprintf(stderr, "pack: %s\n%s", what.c_str(), kUsage);
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "pack: %s\n", what.c_str());
  return 1;
}

bool read_regular_file(const std::string& path, std::string& out, std::string& error) {
  unsigned mode = 0;
  return pack::read_regular_file(path, INT64_MAX, "", out, mode, error);
}

int cmd_add(int argc, char** argv) {
  std::string exe, out;
  std::string dir;
  struct Input {
    std::string name, path;
  };
  std::vector<Input> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" || a == "-C") {
      if (i + 1 >= argc) return usage_error(a + " needs a value");
      (a == "-o" ? out : dir) = argv[++i];
    } else if (exe.empty()) {
      exe = a;
    } else {
      inputs.push_back({a, dir.empty() ? a : dir + "/" + a});
    }
  }
  if (exe.empty()) return usage_error("add needs the executable");
  if (out.empty()) return usage_error("add needs the output file (-o OUT)");
  if (inputs.empty()) return usage_error("add needs at least one file to pack");

  std::vector<std::string> names;
  for (const Input& in : inputs) {
    std::string error;
    if (!pack::valid_entry_name(in.name, error)) return fail("refused: " + error);
    names.push_back(in.name);
  }
  const std::vector<size_t> earlier = pack::earlier_same_names(names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (earlier[i] != pack::kNoEarlier) {
      return fail("refused: " + pack::quoted_name(names[earlier[i]]) + " and " + pack::quoted_name(names[i]) +
                  " are the same name ignoring case; the engine would find only the first");
    }
  }

  std::string program, error;
  unsigned exe_mode = 0;
  if (!pack::read_regular_file(exe, INT64_MAX, "", program, exe_mode, error)) return fail(error);
  size_t keep = program.size();
  pack::Archive old;
  switch (pack::read_archive(program, old, error)) {
    case pack::Found::none: break;
    case pack::Found::ok: keep = static_cast<size_t>(old.start); break;
    case pack::Found::damaged:
      return fail(exe + " ends in a damaged archive (" + error + "); not adding a second one");
  }

  std::vector<pack::PackedFile> files;
  int64_t total_unpacked = 0;
  for (const Input& in : inputs) {
    std::string data;
    unsigned mode = 0;
    if (!pack::read_regular_file(in.path, pack::kMaxUnpacked, "the engine unpacks entries of at most that", data, mode,
                           error)) {
      return fail(error);
    }
    pack::PackedFile f;
    f.name = in.name;
    f.unpacked = static_cast<int32_t>(data.size());
    if (!pack::pack_stream(data, f.stream, error)) return fail(in.path + ": " + error);
    total_unpacked += static_cast<int64_t>(data.size());
    files.push_back(std::move(f));
  }
  std::string archive;
  if (!pack::build_archive(files, archive, error)) return fail(error);

  // The packed program is executable by whoever may read it.
  const unsigned mode = (exe_mode & 0777) | ((exe_mode & 0444) >> 2);
  if (!pack::write_output(out, program, keep, archive, mode, error)) return fail(error);
  std::printf("%s: %zu files, %lld bytes packed into an archive of %zu bytes%s\n", out.c_str(), files.size(),
              static_cast<long long>(total_unpacked), archive.size(),
              keep < program.size() ? " (the old archive replaced)" : "");
  return 0;
}

// Reads FILE and its archive; prints why not and returns false when there is
// none or it is damaged.
bool open_archive(const std::string& path, std::string& file, pack::Archive& a) {
  std::string error;
  if (!read_regular_file(path, file, error)) {
    fail(error);
    return false;
  }
  switch (pack::read_archive(file, a, error)) {
    case pack::Found::ok: return true;
    case pack::Found::none: fail(path + ": no archive at its end"); return false;
    case pack::Found::damaged: fail(path + ": damaged archive: " + error); return false;
  }
  return false;
}

std::vector<size_t> earlier_same_names(const pack::Archive& a) {
  std::vector<std::string> names;
  names.reserve(a.entries.size());
  for (const pack::Entry& e : a.entries) names.push_back(e.name);
  return pack::earlier_same_names(names);
}

// Why an entry is never extracted: a name the packer refuses, or the name of
// an earlier entry, which the engine serves in its place. Empty when neither.
std::string refused_name(const pack::Archive& a, const std::vector<size_t>& earlier, size_t i) {
  std::string error;
  if (!pack::valid_entry_name(a.entries[i].name, error)) return error;
  if (earlier[i] != pack::kNoEarlier) {
    return pack::quoted_name(a.entries[i].name) + " (entry " + std::to_string(i + 1) + ") is the name of entry " +
           std::to_string(earlier[i] + 1) + " ignoring case; the engine only ever serves the first";
  }
  return "";
}

int cmd_list(const std::string& path) {
  std::string file;
  pack::Archive a;
  if (!open_archive(path, file, a)) return 1;
  std::vector<std::string> shown;
  int width = 4;
  for (const pack::Entry& e : a.entries) {
    shown.push_back(pack::printable_name(e.name));
    width = std::max(width, static_cast<int>(shown.back().size()));
  }
  auto ratio = [](int64_t stored, int64_t unpacked) {
    char buf[32];
    if (unpacked <= 0) return std::string("-");
    std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * static_cast<double>(stored) / static_cast<double>(unpacked));
    return std::string(buf);
  };
  std::printf("%-*s %12s %12s %7s\n", width, "name", "stored", "unpacked", "ratio");
  int64_t stored = 0, unpacked = 0;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const pack::Entry& e = a.entries[i];
    std::printf("%-*s %12d %12d %7s\n", width, shown[i].c_str(), e.stored, e.unpacked,
                ratio(e.stored, e.unpacked).c_str());
    stored += e.stored;
    unpacked += e.unpacked;
  }
  const std::string total = std::to_string(a.entries.size()) + (a.entries.size() == 1 ? " entry" : " entries");
  std::printf("%-*s %12lld %12lld %7s\n", width, total.c_str(), static_cast<long long>(stored),
              static_cast<long long>(unpacked), ratio(stored, unpacked).c_str());
  return 0;
}

int cmd_check(const std::string& path) {
  std::string file;
  pack::Archive a;
  if (!open_archive(path, file, a)) return 1;
  const std::vector<size_t> earlier = earlier_same_names(a);
  size_t damaged = 0, refused = 0;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const pack::Entry& e = a.entries[i];
    const std::string shown = pack::printable_name(e.name);
    std::string data, error = refused_name(a, earlier, i);
    if (!error.empty()) {
      std::printf("REFUSED  %s: %s\n", shown.c_str(), error.c_str());
      ++refused;
    } else if (pack::unpack_entry(file, e, data, error)) {
      std::printf("ok       %s\n", shown.c_str());
    } else {
      std::printf("DAMAGED  %s: %s\n", shown.c_str(), error.c_str());
      ++damaged;
    }
  }
  if (damaged > 0) std::printf("%zu of %zu entries damaged\n", damaged, a.entries.size());
  if (refused > 0) std::printf("%zu of %zu entries with a name extract refuses\n", refused, a.entries.size());
  if (damaged + refused > 0) return 1;
  std::printf(a.entries.size() == 1 ? "%zu entry unpacks to its recorded size\n"
                                    : "%zu entries unpack to their recorded sizes\n",
              a.entries.size());
  return 0;
}

int cmd_extract(const std::string& path, const std::string& dir) {
  std::string file;
  pack::Archive a;
  if (!open_archive(path, file, a)) return 1;
  pack::OutputFolder folder;
  if (std::string error; !pack::open_output_folder(dir, folder, error)) return fail(dir + ": " + error);
  const std::vector<size_t> earlier = earlier_same_names(a);
  size_t bad = 0;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const pack::Entry& e = a.entries[i];
    std::string data, error = refused_name(a, earlier, i);
    if (!error.empty()) {
      std::fprintf(stderr, "pack: skipped: %s\n", error.c_str());
      ++bad;
    } else if (!pack::unpack_entry(file, e, data, error)) {
      std::fprintf(stderr, "pack: %s: %s\n", pack::quoted_name(e.name).c_str(), error.c_str());
      ++bad;
    } else if (!pack::write_extracted(folder, e.name, data, error)) {
      std::fprintf(stderr, "pack: %s/%s: %s\n", dir.c_str(), pack::printable_name(e.name).c_str(), error.c_str());
      ++bad;
    }
  }
  pack::close_output_folder(folder);
  std::printf("%zu of %zu entries extracted into %s\n", a.entries.size() - bad, a.entries.size(), dir.c_str());
  return bad > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("no command");
  const std::string cmd = argv[1];
  // "--help" anywhere asks for help (a file of that name is ./--help).
  bool help = cmd == "help";
  for (int i = 1; i < argc; ++i) help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
  if (help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (cmd == "add") return cmd_add(argc, argv);
  if (cmd == "list" && argc == 3) return cmd_list(argv[2]);
  if (cmd == "check" && argc == 3) return cmd_check(argv[2]);
  if (cmd == "extract" && argc == 4) return cmd_extract(argv[2], argv[3]);
  return usage_error("unknown command or wrong number of arguments: " + cmd);
}
