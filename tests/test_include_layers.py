#!/usr/bin/python3
"""scripts/check-includes on small trees, each with one fault planted or none.

usage: test_include_layers.py WIDGETS_HEADER_DIR
"""

import importlib.machinery
import importlib.util
import pathlib
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check-includes"
loader = importlib.machinery.SourceFileLoader("check_includes", str(SCRIPT))
module_plan = importlib.util.spec_from_loader("check_includes", loader)
check_includes = importlib.util.module_from_spec(module_plan)
loader.exec_module(check_includes)

WIDGETS_DIR = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "/usr/include/x86_64-linux-gnu/qt6/QtWidgets")

# Each case: its files (path under Source: the #include lines it holds), and
# the words each expected problem holds, in order; none for a sound tree.
CASES = {
    "sound layers": (
        {
            "colourfile/table.h": ["<QString>"],
            "colourfile/table.cpp": ['"table.h"'],
            "windows/showncolours.h": ['"table.h"', "<QColor>"],
            "windows/frame.h": ["<QWidget>"],
            "windows/frame.cpp": ['"frame.h"', '"showncolours.h"', '"table.h"'],
        },
        [],
    ),
    "two units include each other": (
        {"windows/a.h": ['"b.h"'], "windows/b.h": [], "windows/b.cpp": ['"b.h"', '"a.h"']},
        [["circle", "a, b"]],
    ),
    "a circle of three through their .cpp": (
        {
            "windows/a.cpp": ['"b.h"'],
            "windows/b.h": [],
            "windows/b.cpp": ['"c.h"'],
            "windows/c.h": [],
            "windows/c.cpp": ['"a.h"'],
            "windows/a.h": [],
            "windows/d.cpp": ['"a.h"'],
        },
        [["circle", "a, b, c"]],
    ),
    "a model unit includes a widget header": (
        {"colourfile/table.cpp": ["<QMenu>"]},
        [["table", "<QMenu>"]],
    ),
    "a document unit includes a widget unit through another": (
        {
            "windows/colortablemodel.cpp": ['"words.h"'],
            "windows/words.cpp": ['"palette.h"'],
            "windows/palette.h": ["<QWidget>"],
        },
        [["colortablemodel", "colortablemodel -> words -> palette -> <QWidget>"]],
    ),
}


class IncludeLayers(unittest.TestCase):
    def test_planted(self):
        for name, (files, expected) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                source = pathlib.Path(folder)
                for path, includes in files.items():
                    (source / path).parent.mkdir(parents=True, exist_ok=True)
                    (source / path).write_text("".join(f"#include {include}\n" for include in includes))
                found = check_includes.problems(source, WIDGETS_DIR)
                self.assertEqual(len(found), len(expected), found)
                for problem, words in zip(found, expected):
                    for word in words:
                        self.assertIn(word, problem)


if __name__ == "__main__":
    unittest.main()
