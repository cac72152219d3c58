#!/usr/bin/env python3
"""Checks every internal link of a built site: each href and src of every
HTML file, and the page links of the navigation tree's scripts, must name a
file of the site, and a #fragment must be an id or name in that file.
Links to other sites (http:, https:, mailto:, ...) are not followed.

usage: check_links.py SITE_DIR
Prints each broken link as "page: link: why" and exits 1 when there is one.
"""
import re
import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit

LINK_ATTRS = {("a", "href"), ("area", "href"), ("link", "href"), ("img", "src"), ("script", "src"),
              ("iframe", "src"), ("source", "src")}
# Page links in the navigation tree's data: "group__graphics.html#ga...".
JS_LINK = re.compile(r'"([A-Za-z0-9_.\-/]+\.html(?:#[^"]*)?)"')


class PageParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []  # (line, url)
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if name in ("id", "name"):
                self.anchors.add(value)
            if (tag, name) in LINK_ATTRS:
                self.links.append((self.getpos()[0], value))

    handle_startendtag = handle_starttag


class Site:
    def __init__(self, root):
        self.root = root.resolve()
        self._parsed = {}

    def page(self, path):
        """The parsed page (links and anchors) of an HTML file, read once."""
        if path not in self._parsed:
            parser = PageParser()
            parser.feed(path.read_text(encoding="utf-8", errors="replace"))
            parser.close()
            self._parsed[path] = parser
        return self._parsed[path]

    def problem(self, source, url):
        """Why the link url in file source does not resolve, or None."""
        parts = urlsplit(url)
        if parts.scheme or parts.netloc:
            return None  # another site, or javascript:/mailto:
        if not parts.path:
            target = source
        else:
            target = (source.parent / unquote(parts.path)).resolve()
            if self.root not in target.parents and target != self.root:
                return "leads outside the site"
            if not target.is_file():
                return "no such file"
        fragment = unquote(parts.fragment)
        if fragment and target.suffix == ".html" and fragment not in self.page(target).anchors:
            return f"no id or name '{fragment}' in {target.relative_to(self.root)}"
        return None

    def check(self):
        broken = []
        pages = sorted(self.root.rglob("*.html"))
        for path in pages:
            for line, url in self.page(path).links:
                why = self.problem(path, url)
                if why:
                    broken.append(f"{path.relative_to(self.root)}:{line}: {url}: {why}")
        for path in sorted(self.root.glob("navtree*.js")) + sorted(self.root.glob("*.js")):
            if path.name in ("navtree.js", "jquery.js", "resize.js", "dynsections.js", "menu.js", "menudata.js"):
                continue
            for line_no, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                for url in JS_LINK.findall(line):
                    why = self.problem(path, url)
                    if why:
                        broken.append(f"{path.relative_to(self.root)}:{line_no}: {url}: {why}")
        return pages, sorted(set(broken))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_links.py SITE_DIR")
    site = Site(Path(sys.argv[1]))
    if not site.root.is_dir():
        print(f"{site.root}: no such folder (was the site built?)")
        return 1
    pages, broken = site.check()
    if not pages:
        print(f"{site.root}: no HTML pages (was the site built?)")
        return 1
    for b in broken:
        print(b)
    print(f"{len(pages)} pages, {len(broken)} broken links")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
