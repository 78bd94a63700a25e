#!/usr/bin/env python3
"""Reads a score bulletin page with html5lib, the WHATWG parser, in its strict
mode: any parse error of HTML5 fails the read. Prints what the page shows, as
JSON on standard output: the text of each row's cells of the two tables, the
news line, and what the page would run or fetch (elements and attributes
that do either; the tests want none)."""
import json
import sys

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"
FETCHING = {"src", "href", "srcset", "action", "formaction", "poster", "data", "background"}


def text(element):
    return "".join(element.itertext())


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    parser = html5lib.HTMLParser(strict=True, tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=True)
    try:
        doc = parser.parse(raw)
    except html5lib.html5parser.ParseError as e:
        print(json.dumps({"error": str(e)}))
        return
    out = {"tables": [], "news": "", "active": [], "charset": "", "title": ""}
    for el in doc.iter():
        tag = el.tag.replace(NS, "") if isinstance(el.tag, str) else ""
        if tag in ("script", "iframe", "object", "embed", "img", "link", "base", "form"):
            out["active"].append(tag)
        for name, value in el.attrib.items():
            if name in FETCHING or name.startswith("on"):
                out["active"].append(tag + "@" + name)
        if tag == "style" and "url(" in text(el):
            out["active"].append("style url(")
        if tag == "meta" and el.get("charset"):
            out["charset"] = el.get("charset")
        if tag == "title":
            out["title"] = text(el)
        if tag == "p" and el.get("class") == "news":
            out["news"] = text(el)
        if tag == "table":
            rows = []
            for tr in el.iter(NS + "tr"):
                rows.append([text(cell) for cell in tr if cell.tag in (NS + "td", NS + "th")])
            out["tables"].append({"class": el.get("class", ""), "rows": rows})
    print(json.dumps(out))


main()
