#!/usr/bin/python3
"""The formula surfaces the README and primgen(1) show, run as a reader runs them.

  formula_examples.py PRIMGEN README MANPAGE WORKDIR

Every `primgen parametric` command in the README's sh blocks and the manual
page's examples is run (its -o into WORKDIR): it must write its file, and
`primgen info` of the same options must give the surface its joins and poles
make. The classic surfaces must each be shown in both, by the file they write:
a sphere (a solid by its poles), the Klein bottle (closed, one-sided), Boy's
surface (the projective plane: closed, one-sided, Euler characteristic 1),
Enneper's and Dini's surfaces (open sheets) and a sea shell (a pole at its tip,
open at its mouth, one edge round it).
"""

import os
import re
import shlex
import subprocess
import sys

# The file's name (without its extension): what `primgen info` says of it.
EXPECTED = {
    "sphere": {"closed": "yes", "boundary edges": "0", "euler characteristic": "2"},
    "klein": {"closed": "no", "boundary edges": "0", "euler characteristic": "0", "one-sided": True},
    "boy": {"closed": "no", "boundary edges": "0", "euler characteristic": "1", "one-sided": True},
    "enneper": {"closed": "no", "euler characteristic": "1", "misoriented edges": "0", "open": True},
    "dini": {"closed": "no", "euler characteristic": "1", "misoriented edges": "0", "open": True},
    "shell": {"closed": "no", "euler characteristic": "1", "misoriented edges": "0", "boundary edges": "32"},
}


def commands(lines):
    """Each `primgen parametric` command, its continued lines joined."""
    out, current = [], None
    for line in lines:
        text = line.rstrip("\n")
        if current is None and text.startswith("primgen parametric"):
            current = ""
        if current is None:
            continue
        current += text.rstrip("\\").rstrip() + " " if text.endswith("\\") else text
        if not text.endswith("\\"):
            out.append(current)
            current = None
    return out


def readme_commands(path):
    lines, inside = [], False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            inside = line.strip() == "```sh"
            continue
        if inside:
            lines.append(line)
    return commands(lines)


def man_commands(path):
    lines, inside = [], False
    for line in open(path, encoding="utf-8"):
        if line.startswith(".EX"):
            inside = True
        elif line.startswith(".EE"):
            inside = False
        elif inside:
            lines.append(line.replace("\\-", "-").replace("\\e", "\\"))
    return commands(lines)


def info(primgen, options):
    r = subprocess.run([primgen, "info"] + options, capture_output=True, text=True)
    fields = {}
    for line in r.stdout.splitlines():
        if line.startswith("  ") and ": " in line:
            key, value = line.strip().split(": ", 1)
            fields[key] = value
    return r.returncode, fields, r.stderr


def main(primgen, readme, man, work):
    os.makedirs(work, exist_ok=True)
    faults = []
    for source, found in (("README.md", readme_commands(readme)), ("primgen.1", man_commands(man))):
        shown = set()
        for command in found:
            words = shlex.split(command)
            at = words.index("-o")
            name = words[at + 1]
            stem = os.path.splitext(name)[0]
            shown.add(stem)
            out = os.path.join(work, source + "." + name)
            if os.path.exists(out):
                os.remove(out)
            options = words[1:at] + words[at + 2:]
            r = subprocess.run([primgen] + options + ["-o", out], capture_output=True, text=True)
            if r.returncode != 0 or not os.path.getsize(out):
                faults.append("%s: %s: status %d, %s" % (source, name, r.returncode, r.stderr.strip()))
                continue
            status, fields, err = info(primgen, options)
            want = EXPECTED.get(stem)
            if status != 0 or want is None:
                faults.append("%s: %s: info status %d %s, or no expectation for it" % (source, name, status, err))
                continue
            for key, value in want.items():
                if key == "one-sided":
                    ok = "one-sided" in fields.get("not a solid", "") and int(fields.get("misoriented edges", 0)) > 0
                elif key == "open":
                    ok = int(fields.get("boundary edges", 0)) > 0
                else:
                    ok = fields.get(key) == value
                if not ok:
                    faults.append("%s: %s: %s is %s, not %s" % (source, name, key, fields, value))
            print("%s: %s: %s" % (source, name, ", ".join("%s %s" % (k, fields.get(k)) for k in
                                                          ("closed", "boundary edges", "euler characteristic"))))
        for stem in EXPECTED:
            if stem not in shown:
                faults.append("%s shows no command writing %s" % (source, stem))
    for f in faults:
        print("FAULT " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
