"""The regulator simulator on the far end of the pty pair: started with its
frame log and its command socket; its log tells what went over the wire."""

import os
import socket

from .processes import Child, wait_until

TERMINAL_KINDS = ("in", "ignored", "bad")  # lines of bytes the terminal wrote


class Frame:
    """One line of the frame log: time in ms since the simulator started,
    kind ("in", "out", "ignored", ...), the bytes, and the note if any."""

    def __init__(self, time_ms, kind, data, note):
        self.time_ms = time_ms
        self.kind = kind
        self.data = data
        self.note = note

    def hex(self):
        return " ".join("%02X" % b for b in self.data)

    def __repr__(self):
        return "%.3f %s %s" % (self.time_ms, self.kind, self.hex())


def parse_log_line(line):
    """A Frame, or None for a line that carries no frame."""
    words = line.split()
    if len(words) < 2:
        return None
    try:
        time_ms = float(words[0])
    except ValueError:
        return None
    kind = words[1]
    data = bytearray()
    note = ""
    for position, word in enumerate(words[2:], start=2):
        if len(word) == 2 and all(c in "0123456789abcdefABCDEF" for c in word):
            data.append(int(word, 16))
        else:
            note = " ".join(words[position:])
            break
    return Frame(time_ms, kind, bytes(data), note)


class Regsim:
    def __init__(self, exe, device, work_dir, socket_dir, address="01", extra_args=(),
                 name="regsim"):
        self.log_path = os.path.join(work_dir, name + ".log")
        self.control_path = os.path.join(socket_dir, name + ".sock")
        for path in (self.log_path, self.control_path):
            if os.path.exists(path):
                os.unlink(path)
        self._child = Child(
            name,
            [exe, "--address", address, "--log", self.log_path, "--control", self.control_path,
             "--no-stdin"] + list(extra_args) + [device],
            log_path=os.path.join(work_dir, name + ".out"),
        )
        if not wait_until(lambda: os.path.exists(self.control_path) or not self._child.running(),
                          10) or not self._child.running():
            raise RuntimeError("regsim did not start (see %s)" % work_dir)

    def command(self, line):
        """Runs one simulator command; gives its answer line."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
            control.settimeout(5)
            control.connect(self.control_path)
            control.sendall(line.encode("ascii") + b"\n")
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = control.recv(1024)
                if not chunk:
                    break
                answer += chunk
        answer = answer.decode("ascii", "replace").strip()
        if not answer.startswith("ok"):
            raise AssertionError("regsim %r: %s" % (line, answer))
        return answer

    def frames(self, kinds=None):
        """The frames logged so far, of the given kinds (all by default)."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="ascii", errors="replace") as log:
            frames = [parse_log_line(line) for line in log]
        return [f for f in frames if f is not None and (kinds is None or f.kind in kinds)]

    def modem_lines(self):
        """The AT commands and results of the modem personality, as logged."""
        return [f.note for f in self.frames(("modem",))]

    def requests(self):
        """Every frame the terminal wrote, answered or not."""
        return self.frames(TERMINAL_KINDS)

    def running(self):
        return self._child.running()

    def stop(self):
        self._child.stop(grace=1.0)
