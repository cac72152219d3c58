#!/usr/bin/env python3
"""Writes the one-page list of every command (the cheat sheet) from the
reference's XML pass: each area (group) of the reference in the order
docs/groups.dox defines them, each function, type and constant in it in the
order of its header, with its signature linked to its entry and the first
sentence of its description. Public declarations that belong to no area are
listed last, so nothing documented is left out.

usage: cheatsheet.py XML_DIR OUT.md
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

MEMBER_KINDS = ("function", "enum", "variable", "typedef", "define")


def esc(text):
    """Text for the generated page: HTML-escaped, and with Doxygen's own
    special characters escaped, so a brief's quote, '#', '@' or backslash is
    shown as it is instead of being read as a link request or a command."""
    text = text.replace("\\", "\\\\")
    for c in "@#%$":
        text = text.replace(c, "\\" + c)
    text = text.replace("--", "\\--")  # an option's two dashes, not a dash
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return text.replace('"', "&quot;").replace("'", "&apos;")


def text_of(node):
    """The plain text of an XML node (references and markup flattened)."""
    if node is None:
        return ""
    return " ".join("".join(node.itertext()).split())


def first_sentence(member):
    """The brief description, or the first sentence of the detailed one."""
    brief = text_of(member.find("briefdescription"))
    if brief:
        return brief
    detail = member.find("detaileddescription")
    if detail is None:
        return ""
    for para in detail.findall("para"):
        # Only the paragraph's own text: \param lists and \par sections are
        # nested elements of their own.
        words = " ".join((para.text or "").split())
        if words:
            match = re.match(r"(.+?[.!?])(\s|$)", words)
            return match.group(1) if match else words
    return ""


def documented(node):
    return bool(text_of(node.find("briefdescription")) or text_of(node.find("detaileddescription")))


def member_link(refid, label):
    # Doxygen writes a member to its group's (or file's) page; its id is
    # "<page>_1<anchor>".
    page, _, anchor = refid.rpartition("_1")
    return f'<a href="{page}.html#{anchor}">{label}</a>'


def location_key(node):
    loc = node.find("location")
    if loc is None:
        return ("", 0)
    return (loc.get("file", ""), int(loc.get("line", "0") or 0))


def member_row(member):
    """One table row for a function, enum, constant, typedef or macro."""
    kind = member.get("kind")
    name = text_of(member.find("name"))
    esc_name = esc(name)
    if kind == "function":
        ret = text_of(member.find("type"))
        args = text_of(member.find("argsstring"))
        sig = f"{esc(ret)} {member_link(member.get('id'), esc_name)}{esc(args)}"
        tparams = member.find("templateparamlist")
        if tparams is not None:
            names = ", ".join(text_of(p.find("type")) + (" " + text_of(p.find("declname")) if p.find("declname")
                                                         is not None else "") for p in tparams.findall("param"))
            sig = f"template &lt;{esc(names)}&gt; " + sig
    elif kind == "enum":
        values = [text_of(v.find("name")) for v in member.findall("enumvalue")]
        shown = ", ".join(values[:4]) + (", ..." if len(values) > 4 else "")
        label = esc_name if name and not name.startswith("@") else "(constants)"
        sig = f"enum {member_link(member.get('id'), label)} {{ {esc(shown)} }}"
    elif kind == "define":
        sig = f"#define {member_link(member.get('id'), esc_name)}"
    elif kind == "typedef" and text_of(member.find("definition")).startswith("using "):
        alias = text_of(member.find("type"))
        sig = f"using {member_link(member.get('id'), esc_name)} = {esc(alias)}"
    else:
        sig = f"{esc(text_of(member.find('type')))} {member_link(member.get('id'), esc_name)}"
    return f"<tr><td><code>{sig.strip()}</code></td><td>{esc(first_sentence(member))}</td></tr>"


def class_row(xml_dir, refid, label):
    c = ET.parse(xml_dir / f"{refid}.xml").getroot().find("compounddef")
    return (location_key(c),
            f"<tr><td><code>{c.get('kind')} <a href=\"{refid}.html\">{esc(label)}</a></code></td>"
            f"<td>{esc(first_sentence(c))}</td></tr>")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    xml_dir, out = Path(sys.argv[1]), Path(sys.argv[2])
    index = ET.parse(xml_dir / "index.xml").getroot()
    group_ids = [c.get("refid") for c in index.findall("compound") if c.get("kind") == "group"]
    sections = []  # (anchor, title, group id or None, rows)
    seen_members, seen_classes = set(), set()
    for gid in group_ids:
        g = ET.parse(xml_dir / f"{gid}.xml").getroot().find("compounddef")
        rows = []
        for member in g.iter("memberdef"):
            if member.get("kind") in MEMBER_KINDS:
                seen_members.add(text_of(member.find("name")) + text_of(member.find("argsstring")))
                rows.append((location_key(member), member_row(member)))
        for inner in g.findall("innerclass"):
            seen_classes.add(inner.get("refid"))
            rows.append(class_row(xml_dir, inner.get("refid"), text_of(inner)))
        rows.sort(key=lambda r: r[0])
        sections.append((gid.replace("group__", "commands_"), text_of(g.find("title")), gid[len("group__"):],
                         [r[1] for r in rows]))

    # Declarations of the public headers that no area holds.
    rest = []
    for c in index.findall("compound"):
        if c.get("kind") != "file":
            continue
        f = ET.parse(xml_dir / f"{c.get('refid')}.xml").getroot().find("compounddef")
        if not documented(f):
            continue  # an undocumented header has no page to link to
        for member in f.iter("memberdef"):
            key = text_of(member.find("name")) + text_of(member.find("argsstring"))
            if member.get("kind") in MEMBER_KINDS and key not in seen_members and documented(member) and \
                    member.get("id", "").startswith(c.get("refid")):
                seen_members.add(key)
                rest.append((location_key(member), member_row(member)))
        for inner in f.findall("innerclass"):
            cls = ET.parse(xml_dir / f"{inner.get('refid')}.xml").getroot().find("compounddef")
            # A nested record is listed on its outer record's page.
            if inner.get("refid") not in seen_classes and documented(cls) and "::" not in text_of(inner):
                seen_classes.add(inner.get("refid"))
                rest.append(class_row(xml_dir, inner.get("refid"), text_of(inner)))
    rest.sort(key=lambda r: r[0])
    if rest:
        sections.append(("commands_other", "Other declarations", None, [r[1] for r in rest]))

    sections = [s for s in sections if s[3]]
    lines = [
        "# Every command {#commands}",
        "",
        "Every command of the engine with its signature, by area. Each name leads",
        "to its full entry: the parameters and their ranges, the result, the",
        "errors it leaves, and what a bad slot or channel does.",
        "",
        "Areas: " + ", ".join(f'<a href="#{a}">{esc(t)}</a>' for a, t, _, _ in sections),
        "",
    ]
    count = 0
    for anchor, title, group, rows in sections:
        lines += [f"## {title} {{#{anchor}}}", ""]
        if group:
            lines += [f'The whole entries: <a href="group__{group}.html">{esc(title)}</a>.', ""]
        lines.append('<table class="cheatsheet">')
        lines += rows
        lines += ["</table>", ""]
        count += len(rows)
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"cheat sheet: {count} entries in {len(sections)} areas")


if __name__ == "__main__":
    main()
