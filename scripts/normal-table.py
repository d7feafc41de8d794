#!/usr/bin/env python3
"""Writes src/report/normal_table.inc: the canonical decompositions and the
combining classes that report/normal.cpp needs, from Python's own Unicode
data. Run it again after a move to a newer Python to follow Unicode:

    python3 scripts/normal-table.py > src/report/normal_table.inc
"""
import sys
import unicodedata

out = sys.stdout
out.write("// Made by scripts/normal-table.py from Unicode %s; do not edit by hand.\n" % unicodedata.unidata_version)
out.write("// {code point, first, second (0 when none), composes again}\n")
out.write("constexpr decomposition decompositions[] = {\n")
row = []
for cp in range(0x110000):
    if 0xAC00 <= cp <= 0xD7A3:
        continue  # Hangul syllables are decomposed by rule
    d = unicodedata.decomposition(chr(cp))
    if not d or d.startswith("<"):
        continue
    parts = [int(x, 16) for x in d.split()]
    composes = len(parts) == 2 and unicodedata.normalize("NFC", chr(cp)) == chr(cp)
    second = parts[1] if len(parts) == 2 else 0
    row.append("{0x%X, 0x%X, 0x%X, %s}" % (cp, parts[0], second, "true" if composes else "false"))
    if len(row) == 4:
        out.write("    " + ", ".join(row) + ",\n")
        row = []
if row:
    out.write("    " + ", ".join(row) + ",\n")
out.write("};\n\n")

out.write("// {first, last, combining class} of every code point whose class is not 0\n")
out.write("constexpr combiningRange combiningClasses[] = {\n")
ranges = []
for cp in range(0x110000):
    c = unicodedata.combining(chr(cp))
    if not c:
        continue
    if ranges and ranges[-1][1] == cp - 1 and ranges[-1][2] == c:
        ranges[-1][1] = cp
    else:
        ranges.append([cp, cp, c])
row = []
for lo, hi, c in ranges:
    row.append("{0x%X, 0x%X, %d}" % (lo, hi, c))
    if len(row) == 6:
        out.write("    " + ", ".join(row) + ",\n")
        row = []
if row:
    out.write("    " + ", ".join(row) + ",\n")
out.write("};\n")
