// The packer against the engine's own reader: files packed with `pack add`
// come back byte for byte through the engine's lookup; the literal-only
// stream of incompressible data; refused names; list, extract and check; a
// second `pack add` replaces the archive; hostile names. (Hostile files, links
// and named pipes, are in tests/pack/posix/.)
#include <gtest/gtest.h>

#include <functional>

#include "tests/pack/pack_tool_util.h"

using namespace packtest;

// Every literal-only stream unpacks to its data, at the length rule of the
// format: one header byte up to 238 bytes, else 0, a zero per 255 bytes past
// 18 + 255 and the rest; then the 3-byte end marker.
TEST(LiteralStream, SmallestLiteralRunForEveryLengthClass) {
  ASSERT_EQ(LZO_E_OK, lzo_init());
  for (size_t n : {0, 1, 2, 3, 4, 17, 18, 19, 237, 238, 239, 240, 273, 274, 528, 529, 100000}) {
    SCOPED_TRACE(n);
    const std::string data = random_bytes(n, static_cast<uint32_t>(n));
    const std::string s = pack::lzo_literal_stream(data);
    EXPECT_EQ(data, unpack(s, n));
    size_t header = 0;
    if (n >= 1 && n <= 238) header = 1;
    if (n > 238) header = 2 + (n - 18 - 1) / 255;
    EXPECT_EQ(n + header + 3, s.size());
  }
  // The packer's choice for incompressible data is that stream; for
  // compressible data LZO1X-999 wins.
  std::string stream, error;
  const std::string noise = random_bytes(70000, 9);
  ASSERT_TRUE(pack::pack_stream(noise, stream, error)) << error;
  EXPECT_EQ(pack::lzo_literal_stream(noise), stream);
  const std::string text = wordy_text(70000, 3);
  ASSERT_TRUE(pack::pack_stream(text, stream, error)) << error;
  EXPECT_LT(stream.size(), text.size() / 2);
  EXPECT_EQ(text, unpack(stream, text.size()));
}

// `pack add` and back through the engine: memory files from the general
// resolver, extracted files from the music resolver, names looked up by their
// last component in another case.
TEST_F(PackTest, RoundTripThroughTheEngineLookup) {
  struct Case {
    std::string name, data;
  };
  const std::vector<Case> cases = {
      {"empty.dat", ""},
      {"one.bin", "x"},
      {"three.bin", "abc"},
      {"noise.bin", random_bytes(300000, 2)},
      {"zeros.raw", std::string(3 << 20, '\0')},
      {"Level Text.txt", wordy_text(200000, 4)},
      {"big.dat", wordy_text(12 << 20, 5) + random_bytes(8 << 20, 6)},  // 20 MiB
  };
  std::string names;
  for (const Case& c : cases) {
    put(c.name, c.data);
    names += " '" + c.name + "'";
  }
  const Result r = run("add '" + path("prog") + "' -C '" + path("in") + "'" + names + " -o '" + path("out") + "'", dir());
  ASSERT_EQ(0, r.code) << r.out;
  if (const std::optional<bool> x = owner_may_execute(path("out"))) {
    EXPECT_TRUE(*x) << "the packed program must be executable";
  }
  const std::string packed = rt_read_file(path("out"));
  ASSERT_EQ(exe_, packed.substr(0, exe_.size())) << "the program itself is copied unchanged";
  // The directory position is stored negative.
  EXPECT_EQ("kpX", packed.substr(packed.size() - 7, 3));
  EXPECT_LT(static_cast<int8_t>(packed.back()), 0);

  runtime_create_resolvers();
  runtime_set_archive_path(path("out").c_str(), path("out").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string upper = c.name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string found;
    ASSERT_EQ(1, runtime_resolve_media_file(*g_runtime.generalResolver, ("Media/" + upper).c_str(), found, true));
    EXPECT_EQ(0u, found.rfind("mem://", 0));
    EXPECT_TRUE(read_vf(found) == c.data) << "memory file differs";
    ASSERT_EQ(1, runtime_resolve_media_file(*g_runtime.mediaResolver, c.name.c_str(), found, false));
    EXPECT_TRUE(rt_read_file(found) == c.data) << "extracted file differs: " << found;
  }
  // The incompressible entry is stored as its literal run: 4 bytes of size,
  // 2 + 1176 header bytes, the data, the end marker.
  pack::Archive a;
  std::string error;
  ASSERT_EQ(pack::Found::ok, pack::read_archive(packed, a, error)) << error;
  ASSERT_EQ(cases.size(), a.entries.size());
  EXPECT_EQ(4 + 2 + (300000 - 19) / 255 + 300000 + 3, static_cast<size_t>(a.entries[3].stored));
  EXPECT_EQ(4 + 3, a.entries[0].stored);  // the empty file: the end marker alone
}

TEST_F(PackTest, NamesTheEngineCouldNotFindAreRefused) {
  put("Song.mp3", "a");
  put("SONG.MP3", "b");
  put("ok.txt", "c");
  ASSERT_TRUE(std::filesystem::create_directory(path("in/sub")));
  rt_write_file(path("in/sub/x.txt"), "d");
  const std::string longname(256, 'n');
  put(longname, "e");
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"Song.mp3 ok.txt SONG.MP3", "\"Song.mp3\" and \"SONG.MP3\" are the same name ignoring case"},
      {"ok.txt sub/x.txt", "\"sub/x.txt\" has a directory part"},
      // Names a Windows folder cannot hold as they are (refused before any
      // file is read, so none of them needs to exist).
      {"ok.txt c:x.txt", "\"c:x.txt\" holds \":\", which names a drive or a file stream on Windows"},
      {"ok.txt Nul.txt", "\"Nul.txt\" is a device name on Windows"},
      {"ok.txt com7", "\"com7\" is a device name on Windows"},
      {"ok.txt trail.", "\"trail.\" ends with a dot or a space"},
      {longname, "is 256 bytes long; entry names have at most 255"},
      {"ok.txt missing.txt", "missing.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.substr(0, 60));
    const Result r = run("add '" + path("prog") + "' -C '" + path("in") + "' " + c.args + " -o '" + path("out") + "'",
                         dir());
    EXPECT_EQ(1, r.code) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << r.out;
    EXPECT_FALSE(platform_is_file(path("out").c_str())) << "nothing is written";
  }
  // A name of 255 bytes is fine.
  const std::string name255(255, 'm');
  put(name255, "f");
  EXPECT_EQ(0, run("add '" + path("prog") + "' -C '" + path("in") + "' " + name255 + " -o '" + path("out") + "'", dir())
                   .code);
}

TEST_F(PackTest, ListExtractAndCheck) {
  put("a.txt", std::string(1000, 'a'));
  put("noise.bin", random_bytes(2000, 7));
  put("empty", "");
  ASSERT_EQ(0, run("add '" + path("prog") + "' -C '" + path("in") + "' a.txt noise.bin empty -o '" + path("out") + "'",
                   dir())
                   .code);

  Result r = run("list '" + path("out") + "'", dir());
  ASSERT_EQ(0, r.code) << r.out;
  // Stored: the size field and the stream; ratio: stored / unpacked.
  std::string stream, error;
  ASSERT_TRUE(pack::pack_stream(std::string(1000, 'a'), stream, error));
  ASSERT_EQ(12u, stream.size());
  EXPECT_EQ(
      "name            stored     unpacked   ratio\n"
      "a.txt               16         1000    1.6%\n"
      "noise.bin         2016         2000  100.8%\n"  // 2 + 7 header bytes and the end marker
      "empty                7            0       -\n"
      "3 entries         2039         3000   68.0%\n",
      r.out);

  r = run("extract '" + path("out") + "' '" + path("x") + "'", dir());
  ASSERT_EQ(0, r.code) << r.out;
  EXPECT_EQ("3 of 3 entries extracted into " + path("x") + "\n", r.out);
  for (const char* n : {"a.txt", "noise.bin", "empty"}) {
    EXPECT_TRUE(rt_read_file(path(std::string("x/") + n)) == rt_read_file(path(std::string("in/") + n))) << n;
  }

  r = run("check '" + path("out") + "'", dir());
  EXPECT_EQ(0, r.code) << r.out;
  EXPECT_EQ("ok       a.txt\nok       noise.bin\nok       empty\n3 entries unpack to their recorded sizes\n", r.out);

  // Damage: a byte of the packed stream, a recorded size that lies, the
  // directory pointing outside, a file without archive.
  std::string packed = rt_read_file(path("out"));
  pack::Archive arc;
  ASSERT_EQ(pack::Found::ok, pack::read_archive(packed, arc, error));
  std::string bad = packed;
  bad[static_cast<size_t>(arc.entries[0].data_pos) + 4] = '\x01';
  bad[static_cast<size_t>(arc.entries[1].data_pos)] ^= 0x10;  // U of noise.bin
  rt_write_file(path("bad"), bad);
  r = run("check '" + path("bad") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("DAMAGED  a.txt: ")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("DAMAGED  noise.bin: it unpacks to")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("ok       empty\n2 of 3 entries damaged\n")) << r.out;
  r = run("extract '" + path("bad") + "' '" + path("y") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_TRUE(platform_is_file(path("y/empty").c_str()));
  EXPECT_FALSE(platform_is_file(path("y/a.txt").c_str()));

  bad = packed;
  bad[bad.size() - 1] = '\x80';  // D far before the start of the file
  rt_write_file(path("bad"), bad);
  r = run("list '" + path("bad") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("damaged archive: the directory position points outside the file")) << r.out;
  // pack add refuses to stack a second archive on a damaged one.
  r = run("add '" + path("bad") + "' -C '" + path("in") + "' a.txt -o '" + path("out2") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("ends in a damaged archive")) << r.out;

  // Names from a hostile archive never leave the target folder.
  std::vector<pack::PackedFile> hostile(2);
  hostile[0].name = "../evil.txt";
  hostile[1].name = "fine.txt";
  for (pack::PackedFile& f : hostile) {
    f.stream = pack::lzo_literal_stream("x");
    f.unpacked = 1;
  }
  std::string tail;
  ASSERT_TRUE(pack::build_archive(hostile, tail, error));
  rt_write_file(path("hostile"), exe_ + tail);
  ASSERT_TRUE(std::filesystem::create_directory(path("z")));
  r = run("extract '" + path("hostile") + "' '" + path("z/in") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("skipped: \"../evil.txt\" has a directory part")) << r.out;
  EXPECT_FALSE(platform_is_file(path("z/evil.txt").c_str()));
  EXPECT_EQ("x", rt_read_file(path("z/in/fine.txt")));

  r = run("check '" + path("prog") + "'", dir());
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("no archive at its end")) << r.out;
}

// What `pack check` cannot see, as its help says: the archive holds no
// checksum, so a changed byte inside a stored literal run still unpacks to the
// recorded size and passes.
TEST_F(PackTest, CheckSeesSizesNotContent) {
  put("noise.bin", random_bytes(500, 3));
  ASSERT_EQ(0,
            run("add '" + path("prog") + "' -C '" + path("in") + "' noise.bin -o '" + path("out") + "'", dir()).code);
  std::string packed = rt_read_file(path("out"));
  pack::Archive a;
  std::string error;
  ASSERT_EQ(pack::Found::ok, pack::read_archive(packed, a, error)) << error;
  ASSERT_EQ(1u, a.entries.size());
  // The last literal byte, just before the stream's 3-byte end marker.
  packed[static_cast<size_t>(a.entries[0].data_pos + a.entries[0].stored - 4)] ^= 0x5A;
  rt_write_file(path("changed"), packed);
  Result r = run("check '" + path("changed") + "'", dir());
  EXPECT_EQ(0, r.code) << r.out;
  EXPECT_EQ("ok       noise.bin\n1 entry unpacks to its recorded size\n", r.out);

  r = run("check --help", dir());
  EXPECT_EQ(0, r.code) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("holds no checksum")) << r.out;
}

// A recorded size no stream of that length can reach is refused before any
// memory is taken for it; a plausible one that the stream does not fill is
// still found out by unpacking. (The first archive was found by fuzzing: 31
// bytes that made `pack check` allocate 256 MiB.)
TEST(UnpackEntry, ImplausibleRecordedSizeRefusedBeforeAllocating) {
  struct Case {
    int32_t recorded;
    const char* error;
  } cases[] = {
      {256 * 1024 * 1024, "recorded size 268435456 is more than its 3-byte stream can unpack to"},
      {3 * 256 + 1024 + 1, "recorded size 1793 is more than its 3-byte stream can unpack to"},
      {3 * 256 + 1024, "it unpacks to 0 bytes, not its recorded 1792"},
  };
  for (const Case& c : cases) {
    std::string file;
    for (int i = 0; i < 4; ++i) file += static_cast<char>((static_cast<uint32_t>(c.recorded) >> (8 * i)) & 0xFF);
    file += std::string("\x11\x00\x00", 3);  // the end marker alone: nothing
    pack::Entry e;
    e.name = "big.bin";
    e.data_pos = 0;
    e.stored = static_cast<int32_t>(file.size());
    e.unpacked = c.recorded;
    std::string out, error;
    EXPECT_FALSE(pack::unpack_entry(file, e, out, error));
    EXPECT_EQ(c.error, error);
  }
}

// Adding to a packed program replaces its archive, also in place: the result
// equals packing the bare program.
TEST_F(PackTest, AddingAgainReplacesTheArchive) {
  put("one.txt", wordy_text(5000, 1));
  put("two.txt", wordy_text(7000, 2));
  const std::string in = " -C '" + path("in") + "' ";
  ASSERT_EQ(0, run("add '" + path("prog") + "'" + in + "one.txt two.txt -o '" + path("p1") + "'", dir()).code);
  ASSERT_EQ(0, run("add '" + path("prog") + "'" + in + "two.txt -o '" + path("fresh") + "'", dir()).code);
  const Result r = run("add '" + path("p1") + "'" + in + "two.txt -o '" + path("p1") + "'", dir());
  ASSERT_EQ(0, r.code) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("(the old archive replaced)")) << r.out;
  const std::string again = rt_read_file(path("p1"));
  EXPECT_TRUE(again == rt_read_file(path("fresh")));
  pack::Archive a;
  std::string error;
  ASSERT_EQ(pack::Found::ok, pack::read_archive(again, a, error));
  ASSERT_EQ(1u, a.entries.size());
  EXPECT_EQ(static_cast<int64_t>(exe_.size()), a.start);
}

// Hostile names through the real tool. Every case ends with the status and
// message it names, prints nothing but plain text (a name's control
// characters reach no terminal), and leaves what it must not touch as it
// was: a half-written output, the second of two entries of one name.
TEST_F(PackTest, ControlCharactersAndRepeatedNamesAreRefused) {
  const std::string q = "'" + dir() + "/";  // opens a quoted path in the test folder
  put("ok.txt", "fine");
  const std::string escape_name = "bad\x1b[2Jname.txt";
  put(escape_name, "x");
  // Names that must not reach a terminal or become file names: C0 controls,
  // a C1 control written as UTF-8, bytes that are not UTF-8.
  write_archive(path("ctl"), exe_,
                {{"ok.txt", "ok"},
                 {"bell\a.txt", "b"},
                 {"two\nlines.txt", "n"},
                 {std::string("\xc2\x9b") + "31m.txt", "c1"},
                 {"caf\xe9.txt", "latin-1"}});
  write_archive(path("dups"), exe_, {{"Same.txt", "first"}, {"other.txt", "o"}, {"same.TXT", "second"}});

  struct Case {
    const char* what;
    std::string args;
    int code;
    std::vector<std::string> messages;
    std::function<void()> after;
  };
  const auto nothing_written = [&] { EXPECT_FALSE(platform_is_file(path("out").c_str())); };
  const std::vector<Case> cases = {
      {"a control character in a name to pack",
       "add " + q + "prog' -C " + q + "in' ok.txt '" + escape_name + "' -o " + q + "out'",
       1,
       {"refused: \"bad\\x1b[2Jname.txt\" holds a control character (byte 4)"},
       nothing_written},
      {"control characters listed",
       "list " + q + "ctl'",
       0,
       {"\nbell\\x07.txt ", "\ntwo\\x0alines.txt ", "\n\\xc2\\x9b31m.txt ", "\ncaf\\xe9.txt "},
       nullptr},
      {"control characters checked",
       "check " + q + "ctl'",
       1,
       {"ok       ok.txt\n", "REFUSED  bell\\x07.txt: \"bell\\x07.txt\" holds a control character (byte 5)\n",
        "REFUSED  caf\\xe9.txt: \"caf\\xe9.txt\" is not UTF-8 text (byte 4)\n",
        "4 of 5 entries with a name extract refuses\n"},
       nullptr},
      {"control characters extracted",
       "extract " + q + "ctl' " + q + "c'",
       1,
       {"skipped: \"two\\x0alines.txt\" holds a control character", "skipped: \"\\xc2\\x9b31m.txt\" holds a control",
        "1 of 5 entries extracted"},
       [&] { EXPECT_EQ((std::vector<std::string>{"ok.txt"}), folder(path("c"))); }},
      {"two entries of one name checked",
       "check " + q + "dups'",
       1,
       {"ok       Same.txt\n", "ok       other.txt\n",
        "REFUSED  same.TXT: \"same.TXT\" (entry 3) is the name of entry 1 ignoring case; the engine only ever serves "
        "the first\n"},
       nullptr},
      {"two entries of one name extracted",
       "extract " + q + "dups' " + q + "d'",
       1,
       {"skipped: \"same.TXT\" (entry 3) is the name of entry 1", "2 of 3 entries extracted"},
       [&] {
         EXPECT_EQ((std::vector<std::string>{"Same.txt", "other.txt"}), folder(path("d")));
         EXPECT_EQ("first", rt_read_file(path("d/Same.txt"))) << "the entry the engine serves";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(c.args, dir());
    EXPECT_EQ(c.code, r.code) << r.out;
    for (const std::string& m : c.messages) EXPECT_NE(std::string::npos, r.out.find(m)) << m << "\nin:\n" << r.out;
    const bool plain =
        std::all_of(r.out.begin(), r.out.end(), [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); });
    EXPECT_TRUE(plain) << "raw control or non-ASCII bytes in the output:\n" << r.out;
    if (c.after) c.after();
  }
}
