#!/usr/bin/env python3
"""Checks the string master table and turns it into a resource script with one STRINGTABLE per language.

  strings_gen.py strings.tsv              check only
  strings_gen.py strings.tsv -o out.rc    check, then write the resource script
  strings_gen.py strings.tsv --verify-res out.res
                                          check that the compiled resources hold exactly the table's texts

The table (strings.tsv, UTF-8, tab-separated, '#' lines are comments): a header row, then one row per string id.
Columns: id, fixed ("F" = the same text in every language; its translation columns stay empty), then one column
per LANGID in the order of LANGUAGES below. An empty 1041 cell takes the 1033 text. In texts, \\n is a line
break, \\t a tab and \\\\ a backslash. Python 3 standard library only.

Each language's texts are written in that language's ANSI code page with every byte outside printable ASCII as
an octal escape under "#pragma code_page", so the resource compiler turns them into the right UTF-16 whatever
the build machine's locale.
"""

import argparse
import struct
import sys

# LANGID -> ANSI code page of its texts.
LANGUAGES = {
    1033: 1252,   # English (United States)
    2052: 936,    # Chinese (Simplified)
    1028: 950,    # Chinese (Traditional)
    1042: 949,    # Korean
    1031: 1252,   # German
    1040: 1252,   # Italian
    1045: 1250,   # Polish
    1041: 932,    # English texts under the Japanese LANGID
}
ENGLISH = 1033
ENGLISH_TWIN = 1041
TWIN_DIFFERS_IN = {8007}
ID_COUNT = 240
MAX_BYTES = 256

# Ranges that every table fills completely; 7000-7269 holds only the ids in use.
COMPLETE = [128, 130, 57344] + [i for lo, hi in ((6000, 6017), (6021, 6042), (6101, 6110), (6201, 6214),
                                                   (8000, 8051), (9000, 9034)) for i in range(lo, hi + 1)]
SPARSE = (7000, 7269)
# Texts that no language may change: the document template, the profile section, the application title and the
# channel numbers.
MUST_BE_FIXED = {128, 130, 57344} | set(range(6021, 6037))


class TableError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in "nt\\":
                raise TableError("%s: unknown escape in %r" % (where, text))
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def load(path):
    """Returns {langid: {id: text}} after every check of the table."""
    with open(path, encoding="utf-8") as f:
        lines = [(n + 1, l.rstrip("\n").rstrip("\r")) for n, l in enumerate(f)]
    lines = [(n, l) for n, l in lines if l and not l.startswith("#")]
    if not lines:
        raise TableError("%s: empty table" % path)
    header = lines[0][1].split("\t")
    langs = [int(h) for h in header[2:]]
    if header[:2] != ["id", "fixed"] or sorted(langs) != sorted(LANGUAGES):
        raise TableError("%s: header must be id, fixed and the LANGIDs %s" % (path, sorted(LANGUAGES)))
    tables = {lang: {} for lang in langs}
    fixed = set()
    for n, line in lines[1:]:
        where = "%s:%d" % (path, n)
        cells = line.split("\t")
        if len(cells) != len(header):
            raise TableError("%s: %d columns, expected %d" % (where, len(cells), len(header)))
        try:
            sid = int(cells[0])
        except ValueError:
            raise TableError("%s: bad id %r" % (where, cells[0]))
        if sid in tables[ENGLISH]:
            raise TableError("%s: id %d twice" % (where, sid))
        if not (sid in COMPLETE or SPARSE[0] <= sid <= SPARSE[1]):
            raise TableError("%s: id %d is outside the string id ranges" % (where, sid))
        if cells[1] not in ("", "F"):
            raise TableError("%s: fixed column must be empty or F" % where)
        texts = {lang: unescape(c, where) for lang, c in zip(langs, cells[2:])}
        english = texts[ENGLISH]
        if not english:
            raise TableError("%s: id %d has no English text" % (where, sid))
        if cells[1] == "F":
            fixed.add(sid)
            for lang, t in texts.items():
                if t and t != english:
                    raise TableError("%s: fixed id %d differs in %d" % (where, sid, lang))
                texts[lang] = english
        if not texts[ENGLISH_TWIN]:
            texts[ENGLISH_TWIN] = english
        for lang, t in texts.items():
            if not t:
                raise TableError("%s: id %d has no text for %d" % (where, sid, lang))
            tables[lang][sid] = t

    ids = set(tables[ENGLISH])
    if len(ids) != ID_COUNT:
        raise TableError("%s: %d ids, expected %d" % (path, len(ids), ID_COUNT))
    missing = sorted(set(COMPLETE) - ids)
    if missing:
        raise TableError("%s: ids missing: %s" % (path, missing))
    for lang, table in tables.items():
        if set(table) != ids:
            raise TableError("%s: language %d has other ids than English" % (path, lang))
    unfixed = sorted(MUST_BE_FIXED - fixed)
    if unfixed:
        raise TableError("%s: ids %s must be marked fixed" % (path, unfixed))
    for sid in fixed:
        if len({tables[lang][sid] for lang in tables}) != 1:
            raise TableError("%s: fixed id %d differs between languages" % (path, sid))
    differs = {sid for sid in ids if tables[ENGLISH_TWIN][sid] != tables[ENGLISH][sid]}
    if differs != TWIN_DIFFERS_IN:
        raise TableError("%s: %d must differ from %d exactly in %s, differs in %s"
                         % (path, ENGLISH_TWIN, ENGLISH, sorted(TWIN_DIFFERS_IN), sorted(differs)))
    for lang, table in tables.items():
        cp = "cp%d" % LANGUAGES[lang]
        for sid, text in table.items():
            try:
                data = text.encode(cp)
            except UnicodeEncodeError as e:
                raise TableError("%s: id %d in %d does not fit code page %s: %s" % (path, sid, lang, cp, e))
            if len(data) > MAX_BYTES:
                raise TableError("%s: id %d in %d is %d bytes, more than %d" % (path, sid, lang, len(data), MAX_BYTES))
    return tables


def rc_literal(data):
    """A resource-script string literal of the given code-page bytes."""
    out = ['"']
    for b in data:
        if b == 0x22:
            out.append('""')
        elif b == 0x5C:
            out.append("\\\\")
        elif b == 0x0A:
            out.append("\\n")
        elif b == 0x09:
            out.append("\\t")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    out.append('"')
    return "".join(out)


def render(tables, source_name):
    lines = ["// Generated from %s by strings_gen.py; edit the table, not this file." % source_name, ""]
    for lang in LANGUAGES:
        cp = LANGUAGES[lang]
        lines.append("#pragma code_page(%d)" % cp)
        lines.append("LANGUAGE %d, %d" % (lang & 0x3FF, lang >> 10))
        lines.append("STRINGTABLE")
        lines.append("BEGIN")
        for sid in sorted(tables[lang]):
            lines.append("    %d, %s" % (sid, rc_literal(tables[lang][sid].encode("cp%d" % cp))))
        lines.append("END")
        lines.append("")
    lines.append("#pragma code_page(1252)")
    return "\n".join(lines) + "\n"


def read_res(path):
    """{langid: {id: text}} of the string tables in a compiled .res file."""
    with open(path, "rb") as f:
        data = f.read()
    found = {}
    pos = 0
    while pos + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, pos)
        header = data[pos + 8:pos + header_size]
        body = data[pos + header_size:pos + header_size + data_size]
        pos = (pos + header_size + data_size + 3) & ~3
        rtype, name = struct.unpack_from("<HH", header, 0), struct.unpack_from("<HH", header, 4)
        if rtype != (0xFFFF, 6) or name[0] != 0xFFFF:
            continue
        lang = struct.unpack_from("<H", header, 14)[0]
        at = 0
        for entry in range(16):
            (count,) = struct.unpack_from("<H", body, at)
            text = body[at + 2:at + 2 + 2 * count].decode("utf-16-le")
            at += 2 + 2 * count
            if count:
                found.setdefault(lang, {})[(name[1] - 1) * 16 + entry] = text
    return found


def main(argv):
    p = argparse.ArgumentParser(description="check the string table and write the resource script")
    p.add_argument("table")
    p.add_argument("-o", "--output")
    p.add_argument("--verify-res")
    args = p.parse_args(argv)
    try:
        tables = load(args.table)
    except TableError as e:
        print("strings_gen: %s" % e, file=sys.stderr)
        return 1
    if args.output:
        text = render(tables, args.table.replace("\\", "/").rsplit("/", 1)[-1])
        with open(args.output, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
    if args.verify_res:
        found = read_res(args.verify_res)
        for lang, table in tables.items():
            got = found.get(lang, {})
            for sid in sorted(set(table) | set(got)):
                if got.get(sid) != table.get(sid):
                    print("strings_gen: %s: id %d in %d is %r, the table says %r"
                          % (args.verify_res, sid, lang, got.get(sid), table.get(sid)), file=sys.stderr)
                    return 1
        if set(found) != set(tables):
            print("strings_gen: %s: languages %s, expected %s" % (args.verify_res, sorted(found), sorted(tables)),
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
