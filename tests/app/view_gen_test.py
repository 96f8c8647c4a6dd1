#!/usr/bin/env python3
"""The view's vocabulary table: its build-time checks reject each kind of faulty table (made by changing one row
of the real one), and the real table becomes a header with every name at its value."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tables  # noqa: E402

SOURCE = os.environ.get("OVRIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
GEN = os.path.join(SOURCE, "resources", "view_gen.py")
TABLE = os.path.join(SOURCE, "resources", "view.tsv")
COLUMNS = ["group", "name", "value", "size", "cells", "region", "meaning"]


def rows():
    return tables.rows(TABLE)


def edit(lines, name, column, value):
    return tables.edit(lines, COLUMNS, "name", name, column, value)


class ViewTableChecks(unittest.TestCase):
    def run_gen(self, lines, out_dir):
        path = os.path.join(out_dir, "view.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        header = os.path.join(out_dir, "ViewVocabulary.h")
        p = subprocess.run([sys.executable, GEN, path, "-o", header], capture_output=True, text=True)
        return p.returncode, p.stderr, header

    def test_real_table_names_every_value(self):
        with tempfile.TemporaryDirectory() as d:
            code, err, header = self.run_gen(rows(), d)
            self.assertEqual(code, 0, err)
            text = open(header, encoding="utf-8").read()
            values = dict(re.findall(r"^    (\w+) += (-?(?:0x)?[0-9A-F]+),", text, re.M))
            for name, value in {"MODE_IDLE": "-1", "SPLIT_SLIDE": "3", "PTZ_FOCUS": "2", "PLAY_EXIT": "11",
                                "WM_VIEW_CONNECT": "0x0409", "WM_VIEW_COMMAND_LINE": "0x0590", "ID_HELP": "3005",
                                "ID_SELECT": "3037", "IDC_SETUP": "3102", "ID_STOP": "3211",
                                "IDC_FILE_LIST": "3214"}.items():
                self.assertEqual(values.get(name), value, name)
            self.assertEqual(len([l for l in rows() if l and not l.startswith("#")]) - 1, len(values))
            # Written again unchanged, the header keeps its time, so nothing that includes it is built again.
            os.utime(header, (1, 1))
            code, err, _ = self.run_gen(rows(), d)
            self.assertEqual(code, 0, err)
            self.assertEqual(os.stat(header).st_mtime, 1)

    def test_faulty_tables_are_refused(self):
        base = rows()
        cases = {
            "a name twice": base + ["control\tID_HELP\t3999"],
            "a value twice in a group": edit(base, "ID_LOCK", "value", "3005"),
            "an unknown group": edit(base, "ID_LOCK", "group", "button"),
            "a group's rows apart": base + ["ViewMode\tMODE_OTHER\t3"],
            "a name that is no C++ name": edit(base, "ID_LOCK", "name", "ID-LOCK"),
            "a value that is no number": edit(base, "ID_LOCK", "value", "30O6"),
            "a skin without its cells": edit(base, "ID_LOCK", "cells", ""),
            "a skin outside the controls": edit(edit(edit(base, "PLAY_STOP", "size", "31x31"), "PLAY_STOP", "cells",
                                                     "7"), "PLAY_STOP", "region", "ellipse"),
            "an unknown region": edit(base, "ID_LOCK", "region", "star"),
            "a size that is no size": edit(base, "ID_LOCK", "size", "31"),
            "a group without rows": [l for l in base if not l.startswith("PtzMode\t")],
        }
        for name, lines in cases.items():
            with self.subTest(name):
                with tempfile.TemporaryDirectory() as d:
                    code, err, header = self.run_gen(lines, d)
                    self.assertEqual(code, 1, name)
                    self.assertIn("view_gen:", err)
                    self.assertFalse(os.path.exists(header))


if __name__ == "__main__":
    unittest.main()
