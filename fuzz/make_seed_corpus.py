#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from the documented examples.

usage: fuzz/make_seed_corpus.py            (from the top of the tree; rewrites fuzz/corpus/)

- fuzz_methods: every table of the method help pages, run by its method with the documented
  answers; again answering Yes to the plot question, and with every input box cancelled.
- fuzz_formula: every documented formula (tests/formula/documented_cases.h and the code samples
  of help/formula.html) with its x.
- fuzz_text: the help tables and worked results as files: in GBK (as Save writes them), in UTF-8,
  in UTF-8 with a byte-order mark, and a few texts that GBK cannot hold.
- fuzz_cli_run: every table of the method help pages with its method and documented answers as
  arguments of korvane-cli run; again with --json, --lf, the plot answered Yes with --plot, the
  table through --input, and a few bad usages.
- fuzz_plot: the plot requests of the plot window's worked cases (each mode, both directions, an
  empty interval, a formula that is 0 everywhere, one the evaluator rejects, missing indices).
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


# The kinds of argument of fuzz_cli_run (the first byte of each argument field).
METHOD, ITEM, ANSWER, CANCEL_OPTION, JSON, LF, PLOT, INPUT, RAW = (bytes([k]) for k in range(9))


def CliRunSeeds(order):
    count = {}
    for method, table, answers, _ in Examples():
        count[method] = count.get(method, 0) + 1
        name = method if count[method] == 1 else f"{method}-{count[method]}"
        run = [METHOD + bytes([order.index(method)])] + [ANSWER + a.encode("utf-8") for a in answers]
        def Seed(suffix, arguments):
            Write("fuzz_cli_run", name + suffix, table.encode("utf-8") + b"".join(b"\0" + a for a in arguments))
        Seed("", run)
        Seed("-json", [JSON] + run)
        Seed("-lf", run + [LF])
        Seed("-plot", run + [ANSWER + b"yes", PLOT, JSON])
        Seed("-input", [INPUT] + run + [CANCEL_OPTION])
    for name, arguments in (("no-method", [JSON]), ("unknown-option", [RAW + b"--bogus", METHOD]),
                            ("two-methods", [METHOD, ITEM + b"\1"]), ("missing-input", [INPUT + b"x", METHOD])):
        Write("fuzz_cli_run", name, b"1 2\r\n3 4" + b"".join(b"\0" + a for a in arguments))


def PlotSeed(name, mode, xs=0.0, xe=0.0, nodes=(), nodes_lower=0, pieces_lower=0, texts=("",)):
    data = struct.pack("<BddhhB", mode, xs, xe, nodes_lower, pieces_lower, len(nodes))
    data += b"".join(struct.pack("<d", n) for n in nodes)
    Write("fuzz_plot", name, data + b"\0".join(t.encode("utf-8") for t in texts))


def PlotSeeds():
    PlotSeed("formula-0-100", 1, 0, 100, texts=("x",))
    PlotSeed("formula-negative-start", 1, -2, 1, texts=("x^2-1",))
    PlotSeed("formula-inexact-step", 1, 0, 4, texts=("sin(x)",))
    PlotSeed("formula-downwards", 1, 3, -3, texts=("-x^3+2*x",))
    PlotSeed("formula-empty-interval", 1, 2, 2, texts=("x",))
    PlotSeed("formula-zero", 1, -1, 1, texts=("0*x",))
    PlotSeed("formula-faulty", 1, 0, 1, texts=("sin(",))
    PlotSeed("formula-huge", 1, 1e300, 1e308, texts=("x*x",))
    PlotSeed("pieces-0-100-300", 2, nodes=(0, 100, 300), pieces_lower=1, texts=("", "x/2", "50+(x-100)"))
    PlotSeed("pieces-missing", 2, nodes=(0, 1, 2, 3), texts=("", "x"))
    PlotSeed("pieces-non-monotone", 2, nodes=(0, 2, 1, 3), pieces_lower=1, texts=("", "x", "2-x", "x-1"))
    PlotSeed("parabolic-pieces", 3, nodes=(0, 1, 2, 3, 4), pieces_lower=1,
             texts=("", "x^2", "x", "4+(x-2)"))
    PlotSeed("parabolic-pieces-outside", 3, nodes=(0, 1, 2), pieces_lower=0, texts=("", "x"))
    PlotSeed("no-mode", 0, 0, 1, texts=("x",))


def main():
    order = REGISTRY_ENTRY.findall((ROOT / "src" / "methods" / "registry.cpp").read_text(encoding="utf-8"))
    assert len(order) == 14, order
    for target in ("fuzz_methods", "fuzz_formula", "fuzz_text", "fuzz_cli_run", "fuzz_plot"):
        shutil.rmtree(CORPUS / target, ignore_errors=True)
    MethodSeeds(order)
    FormulaSeeds()
    TextSeeds()
    CliRunSeeds(order)
    PlotSeeds()


if __name__ == "__main__":
    main()
