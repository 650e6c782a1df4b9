#!/usr/bin/env python3
"""The layering check passes on the tree and catches each kind of offence."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class LayersTest(unittest.TestCase):
    def test_the_tree_holds_its_layers(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_offence_is_reported(self):
        offences = {
            "link/a.h": '#include "connection/lifecycle.h"\n',
            "screen/b.h": '#include "panels/entry_fields.h"\n',
            "panels/c.cpp": '#include "app/terminal.h"\n',
            "connection/d.cpp": '#include "app/terminal.h"\n',
            "app/e.cpp": "#include <windows.h>\n",
            "link/f.cpp": '#include "link/g.h"\n#include "win32/x.h"\n',
        }
        with tempfile.TemporaryDirectory() as root:
            for path, text in offences.items():
                os.makedirs(os.path.join(root, "src", os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, "src", path), "w", encoding="utf-8") as f:
                    f.write(text)
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        for path in offences:
            self.assertIn("src/" + path, result.stdout)
        self.assertNotIn("link/g.h", result.stdout)


if __name__ == "__main__":
    unittest.main()
