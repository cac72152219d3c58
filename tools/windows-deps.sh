#!/usr/bin/env bash
# The Windows build's dependencies: Debian's source packages of SDL2,
# SDL2_mixer, libpng, libjpeg-turbo, LZO and GoogleTest, built as static
# libraries for x86_64-w64-mingw32 into build-windows/deps/prefix.
# zlib is Debian's libz-mingw-w64-dev (the same zlib, already built for the
# target; its headers and libz.a are in the MinGW sysroot).
#
# Sourced by tools/windows (tamblix_windows_deps); also runs alone:
#   tools/windows-deps.sh [--update]
#
# Layout under build-windows/deps/:
#   apt/          a private apt configuration: deb-src lines made from this
#                 machine's own apt sources, its own lists and cache (nothing
#                 under /etc/apt changes)
#   src/<pkg>/    the downloaded source package and its unpacked tree
#   build/<pkg>/  the build tree
#   prefix/       the installed static libraries, headers, .pc and CMake files;
#                 prefix/.stamps/<pkg> holds the built source version, and a
#                 package whose stamp matches is not built again ("deps:
#                 cached"; removing prefix/ rebuilds everything)
#
# Without --update, packages that were built once are kept as they are and
# nothing is downloaded; --update refreshes the source lists and rebuilds
# the packages whose version changed.

# Raise when a recipe below changes: every package is built again.
TAMBLIX_WINDEPS_RECIPE=1
TAMBLIX_WINDEPS_PACKAGES=(lzo2 libpng1.6 libjpeg-turbo googletest libsdl2 libsdl2-mixer)

tamblix_windeps_log() { echo "deps: $*"; }
tamblix_windeps_fail() { echo "deps: error: $*" >&2; return 1; }

# Writes the private apt configuration: one deb-src entry for every enabled
# deb entry of the machine's own sources (deb822 *.sources and one-line
# sources.list / *.list).
tamblix_windeps_apt_config() {
  local apt="$1"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$apt/preferences.d"
  : >"$apt/status"
  python3 - "$apt/sources.list.d/deb-src.sources" <<'PY'
import glob, os, re, sys
out = []
def emit(fields):
    if "deb" not in fields.get("Types", "").split():
        return
    if fields.get("Enabled", "yes").lower() == "no":
        return
    f = dict(fields)
    f["Types"] = "deb-src"
    f.pop("Architectures", None)
    out.append("\n".join(f"{k}: {v}" for k, v in f.items()))
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    fields, key = {}, None
    for line in open(path, encoding="utf-8", errors="replace").read().splitlines() + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if fields:
                emit(fields)
            fields, key = {}, None
        elif line[0] in " \t" and key:
            fields[key] += "\n " + line.strip()
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    if not os.path.exists(path):
        continue
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        fields = {"Types": "deb", "URIs": m.group(2), "Suites": m.group(3)}
        if m.group(4):
            fields["Components"] = m.group(4)
        for opt in (m.group(1) or "").strip("[] \t").split():
            k, _, v = opt.partition("=")
            if k == "signed-by":
                fields["Signed-By"] = v
        emit(fields)
if not out:
    sys.exit("no enabled deb entries in /etc/apt/sources.list or /etc/apt/sources.list.d")
open(sys.argv[1], "w").write("\n\n".join(out) + "\n")
PY
  cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "$apt/status";
Dir::Cache "$apt/cache";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
  : >"$apt/sources.list"
}

# The version of the unpacked source of $1 (from its .dsc), empty if none.
tamblix_windeps_src_version() {
  local dsc
  dsc=$(ls "$TAMBLIX_WINDEPS_DIR/src/$1"/*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || return 0
  sed -n 's/^Version: *//p' "$dsc" | head -n 1
}

# Downloads the source package $1 into src/$1 and unpacks it into src/$1/tree.
# The newest version is tried first; when its files cannot be had (a suite
# whose index names files the mirror lacks), the next older one.
tamblix_windeps_fetch() {
  local pkg="$1" dir="$TAMBLIX_WINDEPS_DIR/src/$1" versions v ok=""
  versions=$(APT_CONFIG="$TAMBLIX_WINDEPS_DIR/apt/apt.conf" apt-cache showsrc --only-source "$pkg" 2>/dev/null |
    sed -n 's/^Version: *//p' | sort -u | sort -r -V)
  if [ -z "$versions" ]; then
    tamblix_windeps_fail "no source package '$pkg' in the apt sources (deb-src made from /etc/apt)"
    return 1
  fi
  for v in $versions; do
    rm -rf "$dir.new"
    mkdir -p "$dir.new"
    if (cd "$dir.new" && APT_CONFIG="$TAMBLIX_WINDEPS_DIR/apt/apt.conf" \
        apt-get source -qq --download-only "$pkg=$v" >"$dir.new/download.log" 2>&1); then
      ok="$v"
      break
    fi
    tamblix_windeps_log "$pkg $v: the source files could not be downloaded, trying an older version"
  done
  if [ -z "$ok" ]; then
    tamblix_windeps_fail "could not download the source package '$pkg' (see $dir.new/download.log)"
    return 1
  fi
  (cd "$dir.new" && dpkg-source -q -x ./*.dsc tree >unpack.log 2>&1) || {
    tamblix_windeps_fail "could not unpack $pkg $ok (see $dir.new/unpack.log)"
    return 1
  }
  rm -rf "$dir"
  mv "$dir.new" "$dir"
}

# CMake for the target, installing into the prefix.
tamblix_windeps_cmake() {
  local src="$1" build="$2"
  shift 2
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TAMBLIX_ROOT/cmake/toolchain-mingw-w64.cmake" \
    -DTAMBLIX_WINDOWS_PREFIX="$TAMBLIX_WINDEPS_PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$TAMBLIX_WINDEPS_PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    "${launcher[@]}" "$@" >"$build.configure.log" 2>&1 || {
    tamblix_windeps_fail "configuring $(basename "$build") failed (see $build.configure.log)"
    return 1
  }
  { cmake --build "$build" -j "${TAMBLIX_JOBS:-2}" && cmake --install "$build"; } >"$build.build.log" 2>&1 || {
    tamblix_windeps_fail "building $(basename "$build") failed (see $build.build.log)"
    return 1
  }
}

# The recipes: each builds src/<pkg>/tree into build/<pkg>.
tamblix_windeps_build_lzo2() {
  tamblix_windeps_cmake "$1" "$2" -DENABLE_STATIC=ON -DENABLE_SHARED=OFF
}
tamblix_windeps_build_libpng1.6() {
  # zlib from the MinGW sysroot (libz-mingw-w64-dev), its static archive.
  tamblix_windeps_cmake "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
}
tamblix_windeps_build_libjpeg-turbo() {
  tamblix_windeps_cmake "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
}
tamblix_windeps_build_googletest() {
  tamblix_windeps_cmake "$1" "$2" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}
tamblix_windeps_build_libsdl2() {
  # The `windows` video driver (with OpenGL), WinMM, DirectSound and WASAPI
  # audio, and the dummy and disk drivers the tests use.
  tamblix_windeps_cmake "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_DUMMYAUDIO=ON -DSDL_DISKAUDIO=ON -DSDL_DUMMYVIDEO=ON -DSDL_WASAPI=ON -DSDL_DIRECTX=ON \
    -DSDL_OPENGL=ON -DSDL_VULKAN=OFF
}
tamblix_windeps_build_libsdl2-mixer() {
  # WAV and MP3 (the built-in decoder), nothing else: the engine's music is
  # MP3, its sound effects WAV.
  tamblix_windeps_cmake "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF || return 1
  # Its CMake writes SDL2_mixer.pc only for a shared library: the same file
  # from its template, for the static one (WAV and MP3 need no other library).
  local version
  version=$(sed -n 's/^Version: *//p' "$1"/../*.dsc | head -n 1 | sed -e 's/^[0-9]*://' -e 's/[+-].*//')
  mkdir -p "$TAMBLIX_WINDEPS_PREFIX/lib/pkgconfig"
  sed -e "s|@prefix@|$TAMBLIX_WINDEPS_PREFIX|" -e 's|@exec_prefix@|${prefix}|' \
    -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
    -e "s|@VERSION@|$version|" -e 's|@SDL_VERSION@|2.0.9|' -e 's|@PC_REQUIRES@||' -e 's|@PC_LIBS@||' \
    "$1/SDL2_mixer.pc.in" >"$TAMBLIX_WINDEPS_PREFIX/lib/pkgconfig/SDL2_mixer.pc"
}

# What this machine must have for the dependency build; says what is missing.
tamblix_windeps_check_tools() {
  local missing=() t
  for t in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
      apt-get apt-cache dpkg-source cmake ninja python3; do
    command -v "$t" >/dev/null 2>&1 || missing+=("$t")
  done
  [ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || missing+=("/usr/x86_64-w64-mingw32/lib/libz.a (libz-mingw-w64-dev)")
  if [ ${#missing[@]} -gt 0 ]; then
    tamblix_windeps_fail "missing: ${missing[*]} (tools/windows installs them: Debian packages" \
      "g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev cmake ninja-build python3)"
    return 1
  fi
}

# Builds every package whose stamp does not match; "deps: cached" when none.
# $1: --update to refresh the source lists first.
tamblix_windows_deps() {
  local update=0
  [ "${1:-}" = "--update" ] && update=1
  : "${TAMBLIX_ROOT:?}"
  TAMBLIX_WINDEPS_DIR="$TAMBLIX_ROOT/build-windows/deps"
  TAMBLIX_WINDEPS_PREFIX="$TAMBLIX_WINDEPS_DIR/prefix"
  local stamps="$TAMBLIX_WINDEPS_PREFIX/.stamps" pkg todo=() v have
  tamblix_windeps_check_tools || return 1
  mkdir -p "$stamps"

  # Without --update: a package is done when its stamp names the source
  # version already unpacked here and this recipe.
  for pkg in "${TAMBLIX_WINDEPS_PACKAGES[@]}"; do
    v=$(tamblix_windeps_src_version "$pkg")
    have=$(cat "$stamps/$pkg" 2>/dev/null || true)
    if [ "$update" = 1 ] || [ -z "$v" ] || [ "$have" != "$v recipe $TAMBLIX_WINDEPS_RECIPE" ]; then
      todo+=("$pkg")
    fi
  done
  if [ ${#todo[@]} -eq 0 ]; then
    tamblix_windeps_log "cached ($TAMBLIX_WINDEPS_PREFIX)"
    return 0
  fi

  # The source lists, when something must be downloaded.
  local need_lists=0
  for pkg in "${todo[@]}"; do
    [ "$update" = 1 ] || [ -z "$(tamblix_windeps_src_version "$pkg")" ] && need_lists=1
  done
  if [ "$need_lists" = 1 ]; then
    tamblix_windeps_apt_config "$TAMBLIX_WINDEPS_DIR/apt" || return 1
    tamblix_windeps_log "updating the source lists (private apt configuration in $TAMBLIX_WINDEPS_DIR/apt)"
    APT_CONFIG="$TAMBLIX_WINDEPS_DIR/apt/apt.conf" apt-get update -qq >"$TAMBLIX_WINDEPS_DIR/apt/update.log" 2>&1 || {
      tamblix_windeps_fail "apt-get update failed (see $TAMBLIX_WINDEPS_DIR/apt/update.log)"
      return 1
    }
  fi

  local start total_start=$SECONDS old
  for pkg in "${todo[@]}"; do
    start=$SECONDS
    old=$(tamblix_windeps_src_version "$pkg")
    if [ "$update" = 1 ] || [ -z "$old" ]; then
      tamblix_windeps_fetch "$pkg" || return 1
    fi
    v=$(tamblix_windeps_src_version "$pkg")
    have=$(cat "$stamps/$pkg" 2>/dev/null || true)
    if [ "$have" = "$v recipe $TAMBLIX_WINDEPS_RECIPE" ]; then
      tamblix_windeps_log "$pkg $v: cached"
      continue
    fi
    tamblix_windeps_log "$pkg $v: building"
    rm -f "$stamps/$pkg"
    mkdir -p "$TAMBLIX_WINDEPS_DIR/build"
    "tamblix_windeps_build_$pkg" "$TAMBLIX_WINDEPS_DIR/src/$pkg/tree" "$TAMBLIX_WINDEPS_DIR/build/$pkg" || return 1
    echo "$v recipe $TAMBLIX_WINDEPS_RECIPE" >"$stamps/$pkg"
    tamblix_windeps_log "$pkg $v: built in $((SECONDS - start)) s"
  done
  tamblix_windeps_log "done in $((SECONDS - total_start)) s ($TAMBLIX_WINDEPS_PREFIX)"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  TAMBLIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  tamblix_windows_deps "$@"
fi
