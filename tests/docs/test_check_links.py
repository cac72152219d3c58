#!/usr/bin/env python3
"""The link checker finds each kind of broken link and passes the good ones."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "docs"))
import check_links  # noqa: E402

TARGET = '<html><body><h2 id="sec">S</h2><a name="old"></a><div id="x y">z</div></body></html>'

# link in sub/page.html, and the reason it is broken (None: it resolves).
CASES = [
    ("../target.html", None),
    ("../target.html#sec", None),
    ("../target.html#old", None),            # an <a name=...> is a target too
    ("../target.html#x%20y", None),          # escaped fragment
    ("#here", None),                         # a fragment of the page itself
    ("pic.png", None),
    ("https://example.invalid/a.html", None),  # another site: not followed
    ("javascript:void(0)", None),
    ("../target.html#nope", "no id or name 'nope'"),
    ("#nowhere", "no id or name 'nowhere'"),
    ("../missing.html", "no such file"),
    ("missing.png", "no such file"),
    ("../../outside.html", "leads outside the site"),
]


class CheckLinks(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name) / "site"
        (self.root / "sub").mkdir(parents=True)
        (self.root / "target.html").write_text(TARGET)
        (self.root / "sub" / "pic.png").write_bytes(b"\x89PNG")
        (Path(self.tmp.name) / "outside.html").write_text("<p>outside</p>")

    def tearDown(self):
        self.tmp.cleanup()

    def write_page(self, links):
        body = "".join(f'<a href="{u}">l</a>' for u in links)
        (self.root / "sub" / "page.html").write_text(f'<html><body id="here">{body}</body></html>')

    def test_each_kind_of_link(self):
        for url, why in CASES:
            with self.subTest(url=url):
                self.write_page([url])
                _, broken = check_links.Site(self.root).check()
                if why is None:
                    self.assertEqual(broken, [])
                else:
                    self.assertEqual(len(broken), 1, broken)
                    self.assertIn(why, broken[0])
                    self.assertIn("sub/page.html", broken[0])

    def test_images_scripts_and_navigation_data(self):
        (self.root / "sub" / "page.html").write_text(
            '<img src="gone.png"><script src="gone.js"></script><link href="gone.css" rel="stylesheet">')
        (self.root / "navtreedata.js").write_text('var NAVTREE = [["A","target.html#sec"],["B","gone.html"]];')
        _, broken = check_links.Site(self.root).check()
        self.assertEqual(len(broken), 4, broken)
        for what in ("gone.png", "gone.js", "gone.css", "navtreedata.js:1: gone.html"):
            self.assertTrue(any(what in b for b in broken), what)


if __name__ == "__main__":
    unittest.main()
