"""Child processes that never outlive their test: each runs in its own
process group, which is killed as a whole when the test ends."""

import os
import signal
import subprocess
import time


class Child:
    """A started program; `stop` kills its whole process group. Children not
    yet stopped are remembered, so that an interrupted run can end them all."""

    _running = []

    def __init__(self, name, argv, env=None, stdin=None, stdout=None, log_path=None, cwd=None,
                 pass_fds=()):
        self.name = name
        self._log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.process = subprocess.Popen(
            argv,
            env=env,
            cwd=cwd,
            stdin=stdin if stdin is not None else subprocess.DEVNULL,
            stdout=stdout if stdout is not None else self._log,
            stderr=self._log,
            start_new_session=True,
            pass_fds=pass_fds,
        )
        Child._running.append(self)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout):
        """The exit code, or None if it still runs after `timeout` seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, grace=0.0):
        """Ends the process group: SIGTERM, after `grace` seconds SIGKILL."""
        if self.running() and grace > 0:
            self._signal_group(signal.SIGTERM)
            self.wait(grace)
        self._signal_group(signal.SIGKILL)
        self.wait(5)
        if self in Child._running:
            Child._running.remove(self)
        if self._log is not subprocess.DEVNULL:
            self._log.close()
            self._log = subprocess.DEVNULL

    @classmethod
    def stop_all(cls):
        """Ends every child still running (an interrupted run)."""
        for child in list(cls._running):
            child.stop()

    def _signal_group(self, sig):
        try:
            os.killpg(self.process.pid, sig)
        except ProcessLookupError:
            pass


def wait_until(predicate, timeout, step=0.02):
    """Polls `predicate` until it is true; gives its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)
