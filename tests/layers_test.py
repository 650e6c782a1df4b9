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
        # path: (text, how many offending includes it has)
        offences = {
            "src/link/a.h": ('#include "connection/lifecycle.h"\n', 1),
            "src/screen/b.h": ('#include "panels/entry_fields.h"\n', 1),
            "src/panels/c.cpp": ('#include "app/terminal.h"\n', 1),
            "src/connection/d.cpp": ('#include "app/terminal.h"\n', 1),
            "src/app/e.cpp": ("#include <windows.h>\n", 1),
            "src/link/f.cpp": ('#include "link/g.h"\n#include "win32/x.h"\n', 1),
            # Subfolders belong to their layer; no test or tool code, no
            # climbing, no bare names in the program.
            "src/link/deep/h.h": ('#include "app/terminal.h"\n', 1),
            "src/panels/i.cpp": ('#include "fakes/fake_controls.h"\n#include "regsim/plant.h"\n', 2),
            "src/app/j.cpp": ('#include "../../tests/fakes/x.h"\n#include "k.h"\n', 2),
            "src/l.cpp": ("", 1),
            # A tool: its own folder and the link layer only.
            "tools/regsim/m.cpp": ('#include "panels/entry_fields.h"\n#include "fakes/x.h"\n', 2),
            "tools/regsim/n.cpp": ('#include "missing.h"\n#include <windows.h>\n', 2),
            "fuzz/o.cpp": ('#include "win32/serial_port_win32.h"\n#include <windows.h>\n', 2),
            "bench/p_bench.cpp": ('#include "win32/x.h"\n#include <tapi.h>\n', 2),
            "tests/unit/link/q_test.cpp": ('#include "win32/serial_port_win32.h"\n', 1),
            "tests/matrix/r.cpp": ("#include <windows.h>\n", 1),
            "tests/fakes/s.h": ('#include "unit/app/cases.h"\n#include "win32/x.h"\n', 2),
        }
        allowed = {
            "tools/regsim/plant.h": "",
            "tools/regsim/ok.cpp": '#include "link/frame_codec.h"\n#include "plant.h"\n'
                                   '#include "regsim/plant.h"\n',
            "fuzz/fuzz_ok.cpp": '#include "regsim/plant.h"\n#include "fakes/b.h"\n'
                                '#include "connection/c.h"\n',
            "bench/win32/ok.cpp": "#include <windows.h>\n",
            "bench/ok_win32.cpp": '#include <windows.h>\n#include "win32/x.h"\n',
            "tests/unit/ok_test.cpp": '#include "app/terminal.h"\n#include "posix/serial_port_posix.h"\n'
                                      '#include "regsim/plant.h"\n#include "fakes/y.h"\n'
                                      '#include "unit/app/cases.h"\n#include "matrix/rig.h"\n',
            "tests/win32/ok.cpp": '#include <windows.h>\n#include "win32/serial_port_win32.h"\n',
            "tests/e2e/driver/ok.cpp": '#include <windows.h>\n#include "ok.h"\n',
            "tests/e2e/driver/ok.h": "#include <windows.h>\n",
        }
        files = {path: text for path, (text, _) in offences.items()}
        files.update(allowed)
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        for path, (_, count) in offences.items():
            found = [line for line in lines if line.startswith(path + ":")]
            self.assertEqual(len(found), count, "%s in:\n%s" % (path, result.stdout))
        for path in allowed:
            self.assertNotIn(path + ":", result.stdout)
        self.assertNotIn("link/g.h", result.stdout)

    def test_an_unknown_folder_of_src_is_reported(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "gui"))
            with open(os.path.join(root, "src", "gui", "a.cpp"), "w", encoding="utf-8") as f:
                f.write('#include "link/x.h"\n')
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("gui: a folder that is no known layer", result.stdout)


if __name__ == "__main__":
    unittest.main()
