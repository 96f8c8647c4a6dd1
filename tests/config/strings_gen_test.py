#!/usr/bin/env python3
"""The string table's build-time checks reject each kind of faulty table (made by changing one row of the real
one) and accept the real table."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tables  # noqa: E402

SOURCE = os.environ.get("OVRIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
GEN = os.path.join(SOURCE, "resources", "strings_gen.py")
TABLE = os.path.join(SOURCE, "resources", "strings.tsv")
COLUMNS = ["id", "fixed", "1033", "2052", "1028", "1042", "1031", "1040", "1045", "1041"]


def rows():
    return tables.rows(TABLE)


def edit(lines, sid, column, value):
    return tables.edit(lines, COLUMNS, "id", sid, column, value)


def drop(lines, sid):
    return [l for l in lines if l.split("\t")[0] != str(sid)]


class StringTableChecks(unittest.TestCase):
    def run_gen(self, lines):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "strings.tsv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            rc = os.path.join(d, "strings.rc")
            p = subprocess.run([sys.executable, GEN, path, "-o", rc], capture_output=True, text=True)
            return p.returncode, p.stderr, (open(rc, encoding="ascii").read() if p.returncode == 0 else "")

    def test_real_table_passes_and_escapes_non_ascii(self):
        code, err, rc = self.run_gen(rows())
        self.assertEqual(code, 0, err)
        self.assertEqual(rc.count("STRINGTABLE"), 8)
        for lang in (1033, 2052, 1028, 1042, 1031, 1040, 1045, 1041):
            self.assertIn("LANGUAGE %d, %d\n" % (lang & 0x3FF, lang >> 10), rc)
        self.assertIn('8001, "Fehlerhafte Konfigurationsdatei!"', rc)
        self.assertTrue(all(ord(c) < 128 for c in rc))

    def test_faulty_tables_are_refused(self):
        base = rows()
        cases = {
            "a language without a text": edit(base, 6011, "1042", ""),
            "1041 differing outside 8007": edit(base, 9000, "1041", "Okay"),
            "1041 equal to 1033 in 8007": edit(base, 8007, "1041", ""),
            "a fixed text translated": edit(base, 130, "1031", "Einstellungen"),
            "a channel number not fixed": edit(edit(base, 6021, "fixed", ""), 6021, "2052", "1"),
            "a text that its code page cannot hold": edit(base, 9017, "1045", "警告"),
            "a text over 256 bytes": edit(base, 8021, "1031", "x" * 257),
            "a missing id": drop(base, 9034),
            "an id outside the ranges": edit(base, 7254, "id", "6500"),
            "an id twice": base + [next(l for l in base if l.startswith("9000\t"))],
            "an unknown escape": edit(base, 9000, "1033", "O\\qK"),
        }
        for name, lines in cases.items():
            with self.subTest(name):
                code, err, _ = self.run_gen(lines)
                self.assertEqual(code, 1, name)
                self.assertIn("strings_gen:", err)

    def test_a_256_byte_text_fits(self):
        code, err, _ = self.run_gen(edit(rows(), 8021, "1031", "x" * 256))
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    unittest.main()
