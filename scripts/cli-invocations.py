#!/usr/bin/env python3
"""Records what korvane-cli does on a few thousand varied invocations, or checks a build against such a
record: standard output, standard error, exit status and any picture file written, byte for byte.

  cli-invocations.py record RECORD [CLI]   writes the record (JSON lines) of CLI
  cli-invocations.py check RECORD [CLI]    runs the same invocations and names every difference

The invocations are drawn from a fixed seed: options before and after METHOD, -- ending options,
formulas and answers starting with -, values missing at the end, unknown options and commands,
--name=value forms, every method on accepted and refused tables, --json, --lf, --plot (drawings that
stop among them) and the options that examine the result."""

import concurrent.futures
import hashlib
import json
import os
import random
import subprocess
import sys
import tempfile

SEED = int(os.environ.get("CLI_INVOCATIONS_SEED", "20270102"))
COUNT = 3000

TABLES = {
    "lagrange": b"1 2 3\n1 4 9\n",
    "linear": b"1 2\n3 5\n",
    "crlf": b"0 1 2 3\r\n1 2 5 10\r\n",
    "hermite": b"0 1\n1 2\n0 1\n",
    "duplicate": b"1 1\n2 3\n",
    "short": b"1\n2\n",
    "empty": b"",
    "garbage": b"abc def\n",
    "formulas": b"0 pi/4 pi/2\nsin(0) sin(pi/4) sin(pi/2)\n",
    "gbk": "一 二\n".encode("gbk"),
    "nul": b"1 2\n\x00 4\n",
    "huge": b"1e300 2e300 3e300\n1e300 -1e308 1e308\n",
    "samples": b"1e17 100000000000000512\n0 1\n",
    "many": (" ".join(str(i) for i in range(12)) + "\n" + " ".join(str(i * i % 7) for i in range(12)) + "\n").encode(),
}

METHODS = ["linear", "parabola", "piecewise-linear", "piecewise-parabola", "lagrange", "newton", "newton-forward",
           "newton-backward", "hermite", "spline-slopes-d1", "spline-slopes-d2", "spline-moments-d1",
           "spline-moments-d2", "least-squares", "LAGRANGE", "foo", "cLagrangeInsert", "cHermite"]
ANSWERS = ["4", "2.5", "pi/4", "-1", "", "yes", "no", "y", "N", "--json", "-5", "1e308", "abc", "2", "1", "0",
           "3", "--", "-", "1 2", "1,2"]
ODD = ["--bogus", "-x", "---x", "-5", "-", "", "++", "--", "eval", "methods", "run", "help", "--x", "-h", "--help",
       "--version", "--answer=4", "--input=t", "-hx", "--json=1", "- x", "-\x1f", "\x1f0", "--\x1f1", "-!",
       "--!", "--lf extra", "é"]
FORMULAS = ["x", "-x^2", "1+2", "sin(x)", "", "-", "--x", "1/0", "pi", "x*x-2", "sqr(2)", "2^0.5", "-5", "abs(-x)",
            "(", "1e400", "ln(0)"]
NUMBERS = ["0", "1", "-1", "2.5", "1e5", "-3e-2", "abc", "", "1e999", "+4", ".5", "5.", "1e", "0x10", "pi"]
COUNTS = ["1", "3", "5", "0", "-1", "1000001", "007", "abc", ""]


def run_tokens(rng, files):
    """The arguments of one run invocation: options in any order around METHOD; odd arguments in a few."""
    odd = rng.random() < 0.35
    items = []
    if rng.random() < 0.95:
        items.append([rng.choice(METHODS)])
    for _ in range(rng.randrange(0, 6)):
        kind = rng.random()
        if odd and kind < 0.15:
            items.append([rng.choice(ODD)] if kind < 0.1 else ["--", rng.choice(METHODS + ODD)])
        elif kind < 0.45:
            items.append(["--answer", rng.choice(ANSWERS)])
        elif kind < 0.6:
            items.append(["--cancel"])
        elif kind < 0.7:
            items.append(["--json"])
        elif kind < 0.77:
            items.append(["--lf"])
        elif kind < 0.82:
            items.append(["--input", rng.choice(files)])
        elif kind < 0.89:
            items.append(["--plot", rng.choice(["p.png", "p.svg", "P.SVG", "missing/p.png", "."])])
        elif kind < 0.94:
            items.append(["--at", rng.choice(NUMBERS)])
        elif kind < 0.97:
            items.append(["--integral", rng.choice(NUMBERS), rng.choice(NUMBERS)])
        else:
            items.append(["--residuals"])
    rng.shuffle(items)
    tokens = [t for item in items for t in item]
    if odd and rng.random() < 0.15:
        tokens += rng.choice([["--answer"], ["--input"], ["--plot"], ["--at"], ["--integral"], ["--integral", "1"]])
    return ["run"] + tokens


def formula_tokens(rng, command):
    tokens = []
    for _ in range(rng.randrange(0, 3)):
        kind = rng.random()
        if kind < 0.5 and command == "eval":
            tokens += ["--x", rng.choice(NUMBERS)]
        elif kind < 0.7:
            tokens.append("--")
        elif kind < 0.85:
            tokens.append(rng.choice(ODD))
    if command == "eval":
        tokens += rng.sample(FORMULAS, rng.choice([0, 1, 1, 1, 1, 2]))
    else:
        tokens += [rng.choice(FORMULAS), rng.choice(NUMBERS), rng.choice(NUMBERS), rng.choice(COUNTS)][
                  :rng.choice([4, 4, 4, 3, 5])]
        if len(tokens) and rng.random() < 0.1:
            tokens.append("extra")
    if rng.random() < 0.05:
        tokens.append("--x")
    return [command] + tokens


def invocation(rng, files):
    """One invocation: the arguments and the name of the table on standard input."""
    kind = rng.random()
    table = rng.choice(sorted(TABLES) + ["lagrange", "crlf", "many", "linear", "formulas"] * 2)
    if kind < 0.62:
        args = run_tokens(rng, files)
    elif kind < 0.77:
        args = formula_tokens(rng, "eval")
    elif kind < 0.87:
        args = formula_tokens(rng, "sample")
    elif kind < 0.92:
        args = ["methods"] + rng.sample(ODD + ["x"], rng.choice([0, 0, 1, 2]))
    else:
        args = rng.sample(["-h", "--help", "help", "--version", "-hx", "--help=1", "foo", "--", "++", "", "-",
                           "--bogus", "run", "eval"], rng.choice([0, 1, 1, 2, 3]))
    return {"args": args, "table": table}


def invocations():
    rng = random.Random(SEED)
    files = ["t.txt", "t.txt", "missing.txt", ".", "gbk.txt", "nul.txt"]
    fixed = [
        {"args": ["run", "linear", "--answer", "1e308", "--answer", "yes", "--plot", "q.png"], "table": "huge"},
        {"args": ["run", "linear", "--answer", "1", "--answer", "yes", "--plot", "q.png"], "table": "samples"},
        {"args": ["run", "lagrange", "--cancel", "--answer", "yes", "--plot", "p.svg", "--json"], "table": "lagrange"},
        {"args": ["run", "lagrange", "--at", "2.5", "--at", "0", "--integral", "1", "3", "--residuals", "--json"],
         "table": "lagrange"},
        {"args": ["eval", "--x", "2", "--", "-x^2"], "table": "empty"},
        {"args": [], "table": "empty"},
    ]
    return fixed + [invocation(rng, files) for _ in range(COUNT - len(fixed))]


def run_one(cli, case):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "t.txt"), "wb") as f:
            f.write(TABLES["lagrange"])
        with open(os.path.join(folder, "gbk.txt"), "wb") as f:
            f.write(TABLES["gbk"])
        with open(os.path.join(folder, "nul.txt"), "wb") as f:
            f.write(TABLES["nul"])
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([cli] + case["args"], input=TABLES[case["table"]], capture_output=True, cwd=folder,
                              env=env, timeout=120)
        pictures = {}
        for name in sorted(os.listdir(folder)):
            if name not in ("t.txt", "gbk.txt", "nul.txt"):
                path = os.path.join(folder, name)
                data = open(path, "rb").read() if os.path.isfile(path) else b"<not a file>"
                pictures[name] = hashlib.sha256(data).hexdigest()
    return {"args": case["args"], "table": case["table"], "status": done.returncode,
            "out": done.stdout.decode("utf-8", "backslashreplace"),
            "err": done.stderr.decode("utf-8", "backslashreplace"), "files": pictures}


def outcomes(cli):
    cases = invocations()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(lambda case: run_one(cli, case), cases))


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("record", "check"):
        sys.exit(__doc__)
    record = sys.argv[2]
    cli = os.path.abspath(sys.argv[3] if len(sys.argv) == 4 else "build/dev/bin/korvane-cli")
    results = outcomes(cli)
    if sys.argv[1] == "record":
        with open(record, "w", encoding="utf-8") as f:
            for r in results:
                f.write(json.dumps(r, ensure_ascii=False) + "\n")
        print(f"cli-invocations: {len(results)} invocations recorded in {record}")
        return
    with open(record, encoding="utf-8") as f:
        expected = [json.loads(line) for line in f]
    differences = 0
    for want, got in zip(expected, results):
        if want != got:
            differences += 1
            if differences <= 20:
                print(json.dumps({"want": want, "got": got}, ensure_ascii=False))
    if len(expected) != len(results):
        print(f"cli-invocations: {len(expected)} recorded, {len(results)} run")
        differences += 1
    print(f"cli-invocations: {len(results)} invocations, {differences} different")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
