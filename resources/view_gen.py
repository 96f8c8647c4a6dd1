#!/usr/bin/env python3
"""Checks the main view's vocabulary table and turns it into the C++ header every subsystem includes.

  view_gen.py view.tsv                      check only
  view_gen.py view.tsv -o ViewVocabulary.h  check, then write the header (left untouched when it would not change,
                                            so that nothing that includes it is built again for nothing)

The table (view.tsv, tab-separated, '#' lines are comments): a header row, then one row per name. Columns: group
(an enumeration's name, "message" or "control"), name, value (decimal or 0x hexadecimal), the skin columns size
(WxH), cells and region of a skinned button (all three or none), and meaning, the name's comment in the header.
tools/skingen reads the controls' skin columns through controls(). Python 3 standard library only.
"""

import argparse
import os
import re
import sys

COLUMNS = ["group", "name", "value", "size", "cells", "region", "meaning"]
ENUMS = ["ViewMode", "SplitMode", "PtzMode", "PlayState"]
GROUPS = ENUMS + ["message", "control"]
REGIONS = ("ellipse", "rect", "roundrect", "polygon")
NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")


class TableError(Exception):
    pass


def parse_value(text, where):
    try:
        return int(text, 16) if text.lower().startswith("0x") else int(text, 10)
    except ValueError:
        raise TableError("%s: value %r is not a number" % (where, text))


def load(path):
    """The table's rows, in order, as dicts of the columns (value as int, size as (w, h), cells as int), after
    every check."""
    with open(path, encoding="utf-8") as f:
        lines = [(n + 1, l.rstrip("\n").rstrip("\r")) for n, l in enumerate(f)]
    lines = [(n, l) for n, l in lines if l and not l.startswith("#")]
    if not lines or lines[0][1].split("\t") != COLUMNS:
        raise TableError("%s: the header row must be %s" % (path, ", ".join(COLUMNS)))
    rows, names, values, seen_groups = [], set(), {}, []
    for n, line in lines[1:]:
        where = "%s:%d" % (path, n)
        cells = line.split("\t")
        if len(cells) > len(COLUMNS):
            raise TableError("%s: more than %d columns" % (where, len(COLUMNS)))
        cells += [""] * (len(COLUMNS) - len(cells))
        row = dict(zip(COLUMNS, cells))
        group, name = row["group"], row["name"]
        if group not in GROUPS:
            raise TableError("%s: unknown group %r" % (where, group))
        if seen_groups and seen_groups[-1] != group and group in seen_groups:
            raise TableError("%s: the rows of %s must stand together" % (where, group))
        if not seen_groups or seen_groups[-1] != group:
            seen_groups.append(group)
        if not NAME.match(name):
            raise TableError("%s: %r is not an upper-case C++ name" % (where, name))
        if name in names:
            raise TableError("%s: %s is named twice" % (where, name))
        names.add(name)
        row["value"] = parse_value(row["value"], where)
        if row["value"] in values.setdefault(group, {}):
            raise TableError("%s: %s has the value of %s" % (where, name, values[group][row["value"]]))
        values[group][row["value"]] = name
        skin = [row["size"], row["cells"], row["region"]]
        if any(skin) and not all(skin):
            raise TableError("%s: size, cells and region go together" % where)
        if all(skin):
            if group != "control":
                raise TableError("%s: only a control has a skin" % where)
            size = re.match(r"^([1-9][0-9]*)x([1-9][0-9]*)$", row["size"])
            if not size:
                raise TableError("%s: size %r is not WIDTHxHEIGHT" % (where, row["size"]))
            row["size"] = (int(size.group(1)), int(size.group(2)))
            if not row["cells"].isdigit() or int(row["cells"]) < 1:
                raise TableError("%s: cells %r is not a count" % (where, row["cells"]))
            row["cells"] = int(row["cells"])
            if row["region"] not in REGIONS:
                raise TableError("%s: region %r is not one of %s" % (where, row["region"], ", ".join(REGIONS)))
        else:
            row["size"] = row["cells"] = row["region"] = None
        rows.append(row)
    missing = [g for g in GROUPS if g not in seen_groups]
    if missing:
        raise TableError("%s: no rows of %s" % (path, ", ".join(missing)))
    return rows


def controls(path):
    """{id: ((width, height), cells, region)} of every skinned button of the table."""
    return {r["value"]: (r["size"], r["cells"], r["region"]) for r in load(path) if r["cells"]}


def enumerators(rows, hexadecimal):
    width = max(len(r["name"]) for r in rows)
    lines = ["    %s = %s," % (r["name"].ljust(width), "0x%04X" % r["value"] if hexadecimal else r["value"])
             for r in rows]
    column = max(len(l) for l in lines) + 2
    return [l.ljust(column) + "// " + r["meaning"] if r["meaning"] else l for l, r in zip(lines, rows)]


def header(rows, source):
    out = ["// The main view's vocabulary: its operating modes, split layouts, camera modes and play states, the view",
           "// messages and the ids of its controls. Written by view_gen.py from %s; edit the table, not this file." %
           source,
           "#pragma once", ""]
    for group in ENUMS:
        out.append("enum %s {" % group)
        out += enumerators([r for r in rows if r["group"] == group], False)
        out += ["};", ""]
    out.append("// The view messages (WM_USER is 0x0400).")
    out.append("enum : unsigned {")
    out += enumerators([r for r in rows if r["group"] == "message"], True)
    out += ["};", ""]
    out.append("// The ids of the view's controls: a skinned control sends the view the message whose number is its id,")
    out.append("// its skin bitmap has that id and its tooltip is the string id + 3000.")
    out.append("enum : unsigned {")
    out += enumerators([r for r in rows if r["group"] == "control"], False)
    out += ["};", ""]
    return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the view's vocabulary table and writes its header.")
    parser.add_argument("table")
    parser.add_argument("-o", "--output")
    args = parser.parse_args(argv)
    try:
        rows = load(args.table)
    except (OSError, TableError) as e:
        sys.stderr.write("view_gen: %s\n" % e)
        return 1
    if args.output:
        text = header(rows, "resources/" + os.path.basename(args.table))
        try:
            with open(args.output, encoding="utf-8") as f:
                if f.read() == text:
                    return 0
        except OSError:
            pass
        with open(args.output, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
