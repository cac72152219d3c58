#!/usr/bin/env python3
"""Writes the one-page list of every command (the cheat sheet) from the
reference's XML pass: each group of the reference in turn, each function,
type and constant in it with its signature, linked to its entry, and the
first sentence of its description.

usage: cheatsheet.py XML_DIR OUT.md
"""
import html
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def text_of(node):
    """The plain text of an XML node (references and markup flattened)."""
    if node is None:
        return ""
    return " ".join("".join(node.itertext()).split())


def link(refid, label):
    # Doxygen writes a member of a group to the group's page; its id is
    # "<page>_1<anchor>".
    page, _, anchor = refid.rpartition("_1")
    return f'<a href="{page}.html#{anchor}">{label}</a>'


def main():
    xml_dir, out = Path(sys.argv[1]), Path(sys.argv[2])
    index = ET.parse(xml_dir / "index.xml").getroot()
    groups = [c.get("refid") for c in index.findall("compound") if c.get("kind") == "group"]
    lines = [
        "# Every command {#commands}",
        "",
        "Every command of the engine with its signature, by area. Each name",
        "leads to its full entry: parameters and their ranges, the result, the",
        "errors, and what a bad slot does.",
        "",
    ]
    count = 0
    for gid in groups:
        g = ET.parse(xml_dir / f"{gid}.xml").getroot().find("compounddef")
        title = text_of(g.find("title"))
        lines += [f"## {html.escape(title)}", "", "<table class=\"cheatsheet\">"]
        for member in g.iter("memberdef"):
            kind = member.get("kind")
            name = text_of(member.find("name"))
            brief = text_of(member.find("briefdescription"))
            if kind == "function":
                ret = text_of(member.find("type"))
                args = text_of(member.find("argsstring"))
                sig = f"{html.escape(ret)} {link(member.get('id'), html.escape(name))}{html.escape(args)}"
            elif kind in ("enum",):
                values = [text_of(v.find("name")) for v in member.findall("enumvalue")]
                shown = ", ".join(values[:4]) + (", ..." if len(values) > 4 else "")
                sig = f"enum {link(member.get('id'), html.escape(name or '(constants)'))} {{ {html.escape(shown)} }}"
            elif kind in ("variable", "typedef", "define"):
                sig = f"{html.escape(text_of(member.find('type')))} {link(member.get('id'), html.escape(name))}"
            else:
                continue
            count += 1
            lines.append(f"<tr><td><code>{sig}</code></td><td>{html.escape(brief)}</td></tr>")
        for inner in g.findall("innerclass"):
            cid = inner.get("refid")
            c = ET.parse(xml_dir / f"{cid}.xml").getroot().find("compounddef")
            brief = text_of(c.find("briefdescription"))
            label = html.escape(text_of(inner))
            lines.append(f"<tr><td><code>{c.get('kind')} <a href=\"{cid}.html\">{label}</a></code></td>"
                         f"<td>{html.escape(brief)}</td></tr>")
        lines += ["</table>", ""]
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"cheat sheet: {count} entries in {len(groups)} groups")


if __name__ == "__main__":
    main()
