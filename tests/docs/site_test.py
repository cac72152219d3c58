#!/usr/bin/env python3
"""The reference site's tests.

  site_test.py complete WARNINGS_FILE SITE_DIR
      The site was built and Doxygen left no warning (an undocumented command
      or parameter, a broken reference): prints the warnings when there are.
  site_test.py site SITE_DIR
      Every internal link and picture resolves (tools/docs/check_links.py)
      and no page shows Doxygen's own markup (a page whose Markdown broke);
      then headless Chromium, served from a loopback HTTP server, renders the
      main page, a command page, the cheat sheet and an example page, and
      each shows its title and the navigation tree that its scripts build.
      Exits 77 (skipped) when Chromium is not installed.
"""
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

SKIP = 77
ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "docs"))
import check_links  # noqa: E402

# page, the title it shows, what else its rendered DOM must hold (a pattern
# and what it stands for).
PAGES = [
    ("index.html", "Tamblix: the reference", [(r'href="commands\.html"', "a link to the cheat sheet")]),
    ("group__graphics.html", "Graphics",
     [(r'class="memtitle"[^\n]*gfx_draw_sprite\(\)', "the entry of gfx_draw_sprite")]),
    ("commands.html", "Every command",
     [(r'href="group__graphics\.html#[^"]+">gfx_draw_sprite</a>', "gfx_draw_sprite linked to its entry")]),
    ("example_shader_demo.html", "Shader demo",
     [(r'<img[^>]+src="shader_demo\.png"', "the screenshot"),
      (r'gfx_load_shader', "the program's source")]),
]


# What Doxygen leaves in a page when a Markdown page's markup broke (an
# unclosed quote or code span swallows the rest of the page as plain text).
LEAKED_MARKUP = re.compile(r"@(?:sub)*section |@code\b|@endcode|&lt;tt&gt;")


def leaked_markup(site_dir):
    """Pages whose text shows Doxygen's own markup, with the first leak."""
    found = []
    for page in sorted(Path(site_dir).glob("*.html")):
        m = LEAKED_MARKUP.search(page.read_text(encoding="utf-8", errors="replace"))
        if m:
            found.append(f"{page.name}: the page shows '{m.group(0)}': its markup broke before that")
    return found


def complete(warnings, site):
    if not (Path(site) / "index.html").is_file():
        print(f"{site}/index.html is missing: the site was not built (cmake --build build --target docs)")
        return 1
    text = Path(warnings).read_text(encoding="utf-8", errors="replace") if Path(warnings).is_file() else None
    if text is None:
        print(f"{warnings} is missing: the site was not built")
        return 1
    lines = [line for line in text.splitlines() if line.strip()]
    if lines:
        print(f"Doxygen left {len(lines)} warning line(s) in {warnings}:")
        print("\n".join(lines))
        return 1
    print("no Doxygen warning")
    return 0


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def render(chromium, url, profile):
    """The DOM of the page after its scripts ran, or raises on a failure."""
    cmd = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
           "--disable-dev-shm-usage", "--disable-extensions", "--disable-background-networking",
           f"--user-data-dir={profile}", "--virtual-time-budget=5000", "--dump-dom", url]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=90, stdin=subprocess.DEVNULL)
    if result.returncode != 0 or not result.stdout.strip():
        raise RuntimeError(f"chromium exited with {result.returncode}:\n{result.stderr[-2000:]}")
    return result.stdout


def check_page(dom, title, needs):
    """What is missing from the rendered page (empty when nothing)."""
    missing = []
    m = re.search(r'<div class="title">(.*?)</div>', dom, re.S)
    shown = re.sub(r"<[^>]+>", "", m.group(1)).strip() if m else ""
    if not shown.startswith(title):
        missing.append(f"the title '{title}' (the page shows '{shown}')")
    tree = re.search(r'<div id="nav-tree-contents">(.*?)<div id="splitbar"', dom, re.S)
    if not tree or '<div class="item' not in tree.group(1):
        missing.append("the navigation tree (its scripts built no item)")
    for pattern, what in needs:
        if not re.search(pattern, dom):
            missing.append(what)
    return missing


def site(site_dir):
    site_dir = Path(site_dir)
    if not (site_dir / "index.html").is_file():
        print(f"{site_dir}/index.html is missing: the site was not built")
        return 1
    pages, broken = check_links.Site(site_dir).check()
    for b in broken:
        print(b)
    print(f"links: {len(pages)} pages, {len(broken)} broken")
    leaks = leaked_markup(site_dir)
    for leak in leaks:
        print(leak)
    if broken or leaks:
        return 1

    chromium = find_chromium()
    if not chromium:
        print("SKIPPED the rendering: chromium is not installed (apt-get install chromium)")
        return SKIP
    handler = functools.partial(QuietHandler, directory=str(site_dir))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    failed = False
    try:
        with tempfile.TemporaryDirectory(prefix="tamblix-chromium-") as profile:
            env_home = os.environ.get("HOME")
            os.environ["HOME"] = profile  # chromium's own caches stay out of the user's home
            try:
                for page, title, needs in PAGES:
                    url = f"http://127.0.0.1:{server.server_address[1]}/{page}"
                    try:
                        missing = check_page(render(chromium, url, profile), title, needs)
                    except (RuntimeError, subprocess.TimeoutExpired) as e:
                        missing = [f"a rendering ({e})"]
                    print(f"{page}: " + ("rendered" if not missing else "missing " + "; ".join(missing)))
                    failed |= bool(missing)
            finally:
                if env_home is None:
                    os.environ.pop("HOME", None)
                else:
                    os.environ["HOME"] = env_home
    finally:
        server.shutdown()
        server.server_close()
    return 1 if failed else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "complete":
        return complete(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3 and sys.argv[1] == "site":
        return site(sys.argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
