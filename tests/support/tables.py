"""What the tests of the build's tables (resources/*.tsv) share: the real table's lines, and a copy with one
cell changed, to show that the table's checks reject each kind of fault."""


def rows(path):
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\n") for l in f]


def edit(lines, columns, key_column, key, column, value):
    """The lines with `column` set to `value` in each row whose `key_column` holds `key` (a short row is padded
    with empty cells first)."""
    at_key = columns.index(key_column)
    out = []
    for line in lines:
        cells = line.split("\t")
        if len(cells) > at_key and cells[at_key] == str(key):
            cells += [""] * (len(columns) - len(cells))
            cells[columns.index(column)] = value
            line = "\t".join(cells)
        out.append(line)
    return out
