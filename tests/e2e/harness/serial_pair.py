"""A pseudo-terminal pair from socat: one end is COM1 of the prefix, the
regulator simulator serves the other. And an exclusive hold on a tty, the way
another program keeps a port for itself."""

import fcntl
import os
import termios

from .processes import Child, wait_until


class SerialPair:
    def __init__(self, port_path, peer_path, log_path):
        for path in (port_path, peer_path):
            if os.path.lexists(path):
                os.unlink(path)
        self.port_path = port_path
        self.peer_path = peer_path
        self._socat = Child(
            "socat",
            [
                "socat",
                "-d",
                "-d",
                "pty,raw,echo=0,link=%s" % port_path,
                "pty,raw,echo=0,link=%s" % peer_path,
            ],
            log_path=log_path,
        )
        if not wait_until(lambda: os.path.exists(port_path) and os.path.exists(peer_path), 5):
            self.close()
            raise RuntimeError("socat did not create the pty pair")

    def running(self):
        return self._socat.running()

    def terminal_side_openers(self):
        """Processes other than socat that have the COM1 end open, as
        "pid name" texts: the Wine side of a held port."""
        device = os.path.realpath(self.port_path)
        openers = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            if int(pid) == self._socat.pid:
                continue
            try:
                fds = os.listdir("/proc/%s/fd" % pid)
                if any(os.readlink("/proc/%s/fd/%s" % (pid, fd)) == device for fd in fds):
                    with open("/proc/%s/comm" % pid) as name:
                        openers.append("%s %s" % (pid, name.read().strip()))
            except OSError:
                continue
        return openers

    def close(self):
        """Ends socat: both ptys disappear, as when a cable is pulled."""
        self._socat.stop()


class ExclusiveHold:
    """Opens a tty and sets its exclusive mode: further opens fail with EBUSY
    for processes without CAP_SYS_ADMIN (all Wine processes of the suite)."""

    def __init__(self, path):
        self._fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        fcntl.ioctl(self._fd, termios.TIOCEXCL)

    def release(self):
        if self._fd is not None:
            fcntl.ioctl(self._fd, termios.TIOCNXCL)
            os.close(self._fd)
            self._fd = None
