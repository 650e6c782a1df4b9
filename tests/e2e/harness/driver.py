"""The client of orbdrive.exe, the Win32 driver that acts on the running
program from outside: one persistent driver process per case, one command
line per call, one JSON answer per line."""

import json
import queue
import subprocess
import threading

from .processes import Child

ANSWER_SLACK_S = 15.0


class DriverError(AssertionError):
    pass


class Driver:
    def __init__(self, prefix, exe, log_path, env=None):
        self._child = Child(
            "orbdrive",
            prefix.command("wine", exe),
            env=env if env is not None else prefix.env,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            log_path=log_path,
        )
        self._answers = queue.Queue()
        threading.Thread(target=self._read_answers, daemon=True).start()

    def _read_answers(self):
        for line in self._child.process.stdout:
            self._answers.put(line)
        self._answers.put(None)

    def call(self, command, timeout=ANSWER_SLACK_S):
        """The answer to `command` as a dict; {"ok": False, ...} on failure."""
        self._child.process.stdin.write(command.encode("utf-8") + b"\n")
        self._child.process.stdin.flush()
        try:
            line = self._answers.get(timeout=timeout)
        except queue.Empty:
            raise DriverError("no answer from the driver to %r" % command)
        if line is None:
            raise DriverError("the driver ended during %r" % command)
        return json.loads(line.decode("ascii"))

    def ok(self, command, timeout=ANSWER_SLACK_S):
        """The answer to `command`, which must succeed."""
        answer = self.call(command, timeout)
        if not answer.get("ok"):
            raise DriverError("%r failed: %r" % (command, answer))
        return answer

    # Reading the window.

    def find(self, timeout_ms=15000):
        return self.ok("find %d" % timeout_ms, timeout_ms / 1000 + ANSWER_SLACK_S)

    def table(self):
        return self.ok("table")["rows"]

    def control(self, index):
        return self.ok("get %d" % index)["control"]

    def text(self, index):
        return self.control(index)["text"]

    def entries(self, index):
        """The entries of a combo box such as the device list."""
        return self.ok("entries %d" % index)["entries"]

    def dump(self):
        return self.ok("dump")

    def status(self):
        return self.ok("status")["status"]

    def focus(self):
        return self.ok("focus")["focus"]

    def rect(self, index):
        """The client area of control `index` in screen coordinates."""
        answer = self.ok("rect %d" % index)
        return answer["x"], answer["y"], answer["width"], answer["height"]

    def tones(self):
        """(asked for, sounded): the program's failure tones so far."""
        answer = self.ok("tones")
        return answer["requested"], answer["sounded"]

    def wait(self, condition, timeout_ms):
        """Polls until the condition holds; the answer says whether it did."""
        return self.call("wait %d %s" % (timeout_ms, condition), timeout_ms / 1000 + ANSWER_SLACK_S)

    # Acting like an operator.

    def click(self, index):
        return self.ok("click %d" % index)

    def mouse_click(self, index):
        return self.ok("mclick %d" % index)

    def right_double_click(self, index):
        return self.ok("rdblclick %d" % index)

    def type(self, index, text):
        return self.ok("type %d %s" % (index, text))

    def paste(self, index, text):
        return self.ok("paste %d %s" % (index, text))

    def paste_bytes(self, index, data):
        """Pastes raw bytes (code page 1251, up to the first zero byte)."""
        return self.ok("pastehex %d %s" % (index, " ".join("%02X" % b for b in data)))

    def select(self, index, position):
        return self.ok("select %d %d" % (index, position))

    # The trend window.

    def press(self, key):
        """A key press posted to the focused window; answers with the trend window's state."""
        return self.ok("press %s" % key)

    def trends(self):
        return self.ok("trends")

    def journal(self):
        """The journal window's state and its lines ("time\tkind\ttext")."""
        return self.ok("journal")

    def journal_menu(self):
        return self.ok("journal-menu")

    def alarms(self):
        """The alarm window's state, its lines ("kind\tmeaning\tcame\twent\tstate\tack")
        and whether the main window flashes."""
        return self.ok("alarms")

    def alarms_menu(self):
        return self.ok("alarms-menu")

    def alarms_click(self, text):
        return self.ok("alarms-click %s" % text)

    def ctrl_enter(self):
        return self.ok("ctrl-enter")

    def report_menu(self):
        """"Отчёт за смену..." of the trend window's system menu."""
        return self.ok("report-menu")

    def report(self):
        return self.ok("report")

    def report_click(self, text):
        return self.ok("report-click %s" % text)

    def msgbox_no(self):
        return self.ok("msgbox-no")

    def round(self):
        """The round window's state: open, frame, status line, buttons enabled."""
        return self.ok("round")

    def round_menu(self):
        return self.ok("round-menu")

    def round_click(self, button):
        """Clicks a button of the round window by its identifier."""
        return self.ok("round-click %d" % button)

    def trends_menu(self):
        return self.ok("trends-menu")

    def trends_mouse(self, x, y):
        return self.ok("trends-mouse %d %d" % (x, y))

    def trends_wheel(self, x, y, notches, control=True):
        """The wheel turned `notches` times (up positive) at a client point of the trends."""
        return self.ok("trends-wheel %d %d %d %d" % (x, y, notches, 1 if control else 0))

    def trends_size(self, width, height):
        return self.ok("trends-size %d %d" % (width, height))

    def windows(self):
        return self.ok("windows")

    def close_window(self):
        return self.ok("close")

    def quit(self):
        if self._child.running():
            try:
                self.call("quit", timeout=5)
            except (DriverError, OSError, ValueError):
                pass
        self._child.stop()
