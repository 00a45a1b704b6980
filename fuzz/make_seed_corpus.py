#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from the documented examples.

usage: fuzz/make_seed_corpus.py            (from the top of the tree; rewrites fuzz/corpus/)

- fuzz_methods: every table of the method help pages, run by its method with the documented
  answers; again answering Yes to the plot question, and with every input box cancelled.
- fuzz_formula: every documented formula (tests/formula/documented_cases.h and the code samples
  of help/formula.html) with its x.
- fuzz_text: the help tables and worked results as files: in GBK (as Save writes them), in UTF-8,
  in UTF-8 with a byte-order mark, and a few texts that GBK cannot hold.
"""

import html
import pathlib
import re
import shutil
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
PRE = re.compile(r'<pre class="(table|result)"([^>]*)>(.*?)</pre>', re.S)
ATTRIBUTE = re.compile(r'([\w-]+)="([^"]*)"')
CODE = re.compile(r"<code>(.*?)</code>", re.S)
TAG = re.compile(r"<[^>]+>")
REGISTRY_ENTRY = re.compile(r'\{"\w+", "[^"]*", "([\w-]+)", "\w*", Run\w+\}')
CASE = re.compile(r'\{"((?:[^"\\]|\\.)*)", ([-+.\deE]+),')
CANCEL = "\x18"


def Text(markup):
    return html.unescape(TAG.sub("", markup))


def CrLf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def Examples():
    """(method, table, answers, result) for every result block of the method pages."""
    for page in sorted((ROOT / "help" / "methods").glob("*.html")):
        table = None
        for match in PRE.finditer(page.read_text(encoding="utf-8")):
            kind, attributes, body = match.group(1), dict(ATTRIBUTE.findall(match.group(2))), match.group(3)
            if kind == "table":
                table = CrLf(Text(body))
            elif table is not None:
                answers = attributes.get("data-answers")
                yield (attributes.get("data-method", page.stem), table,
                       answers.split("|") if answers else [], CrLf(Text(body)))


def Write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def MethodSeeds(order):
    count = {}
    for method, table, answers, _ in Examples():
        count[method] = count.get(method, 0) + 1
        name = method if count[method] == 1 else f"{method}-{count[method]}"
        pick = bytes([order.index(method)])
        def Seed(suffix, script):
            data = pick + table.encode("utf-8") + b"".join(b"\0" + a.encode("utf-8") for a in script)
            Write("fuzz_methods", name + suffix, data)
        Seed("", answers)
        Seed("-plot", answers + ["yes"])
        Seed("-cancel", [CANCEL] * (len(answers) + 1))
    for number, method in enumerate(order):
        Write("fuzz_methods", f"{method}-refused", bytes([number]) + b"1 2 3\r\n4 5")


def FormulaSeeds():
    formulas = []
    source = (ROOT / "tests" / "formula" / "documented_cases.h").read_text(encoding="utf-8")
    for formula, x in CASE.findall(source):
        formulas.append((formula.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8"),
                         float(x)))
    page = (ROOT / "help" / "formula.html").read_text(encoding="utf-8")
    formulas += [(Text(code), 2.0) for code in CODE.findall(page)]
    seen = set()
    for formula, x in formulas:
        if (formula, x) in seen:
            continue
        seen.add((formula, x))
        Write("fuzz_formula", f"formula-{len(seen):03d}", struct.pack("<d", x) + formula.encode("utf-8"))


def TextSeeds():
    texts = []
    for method, table, _, result in Examples():
        texts += [(f"{method}-table", table), (f"{method}-result", result)]
    for name, text in texts:
        Write("fuzz_text", f"{name}-gbk", text.encode("gbk"))
        Write("fuzz_text", f"{name}-utf8", text.encode("utf-8"))
    Write("fuzz_text", "table-utf8-bom", b"\xef\xbb\xbf" + texts[0][1].encode("utf-8"))
    Write("fuzz_text", "gbk-like-utf8", "洙挫岸 1 2 3".encode("gbk"))
    Write("fuzz_text", "unsavable-late-tag", "1 \u02a0\r\n2\r\n3 \U000e0020".encode("utf-8"))
    Write("fuzz_text", "unsavable-emoji", "x 1 2\r\ny \U0001f600".encode("utf-8"))
    Write("fuzz_text", "euro-sign", b"\x80 1 2")


def main():
    order = REGISTRY_ENTRY.findall((ROOT / "src" / "methods" / "registry.cpp").read_text(encoding="utf-8"))
    assert len(order) == 14, order
    for target in ("fuzz_methods", "fuzz_formula", "fuzz_text"):
        shutil.rmtree(CORPUS / target, ignore_errors=True)
    MethodSeeds(order)
    FormulaSeeds()
    TextSeeds()


if __name__ == "__main__":
    main()
