"""A virtual X display (Xvfb) on a free display number, and screenshots."""

import os
import re
import subprocess

from .processes import Child

SCREEN = "1024x768x24"
_PIXEL = re.compile(r"\d+,\d+:\s*\((\d+),(\d+),(\d+)")


class VirtualDisplay:
    def __init__(self, log_path):
        read_end, write_end = os.pipe()
        self._server = Child(
            "Xvfb",
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            log_path=log_path,
            pass_fds=(write_end,),
        )
        os.close(write_end)
        # Xvfb writes the number it chose once it accepts clients.
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self._server.stop()
            raise RuntimeError("Xvfb did not start (see %s)" % log_path)
        self.name = ":" + number

    def screenshot(self, path):
        """Writes the whole screen to `path` (PNG); false when it could not."""
        result = subprocess.run(
            ["import", "-display", self.name, "-window", "root", path],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=30,
        )
        return result.returncode == 0

    def pixels(self, x, y, width, height):
        """The colours of a screen rectangle, row by row, as (red, green,
        blue) tuples, read from the X server (what the screen shows)."""
        result = subprocess.run(
            ["import", "-display", self.name, "-window", "root",
             "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "txt:-"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=30,
            check=True,
        )
        colours = []
        for line in result.stdout.decode("ascii", "replace").splitlines():
            found = _PIXEL.match(line)
            if found:
                colours.append(tuple(int(v) for v in found.group(1, 2, 3)))
        return colours

    def close(self):
        self._server.stop(grace=1.0)
