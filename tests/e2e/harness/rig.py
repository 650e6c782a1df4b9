"""The rig of one run of a group of cases: the built programs, a virtual
display and a Wine prefix with COM1 joined to a fixed pty path, COM2
mapped to a path that does not exist and COM3 to a second pty path for the
modem cases. Cases reuse it; each starts its own
socat, simulator, terminal and driver."""

import os
import re
import shutil
import subprocess
import tempfile

from .display import VirtualDisplay
from .wine_prefix import WinePrefix

SETTINGS_KEY = r"HKLM\Software\Velmora\ORB"
# The user's own key, read over the machine's value by value.
USER_SETTINGS_KEY = r"HKCU\Software\Velmora\ORB"


class Programs:
    """Paths of the programs under test."""

    def __init__(self, orb, driver, regsim):
        for path in (orb, driver, regsim):
            if not os.path.exists(path):
                raise FileNotFoundError(path)
        self.orb = orb
        self.driver = driver
        self.regsim = regsim


def _installed_locales():
    names = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, text=True).stdout.split()
    return {n.lower().replace("-", "") for n in names}


def require_russian_locale():
    """Wine gives programs code page 1251 under the ru_RU.UTF-8 locale."""
    if "ru_ru.utf8" not in _installed_locales():
        raise RuntimeError("the ru_RU.UTF-8 locale is missing (scripts/install-deps.sh makes it)")


def western_locale():
    """A UTF-8 locale under which Wine gives programs code page 1252:
    en_US.UTF-8 where it is installed, else C.UTF-8 (the same code page; a
    locale that is not installed would also leave Wine without UTF-8 file
    names)."""
    return "en_US.UTF-8" if "en_us.utf8" in _installed_locales() else "C.UTF-8"


class Rig:
    def __init__(self, programs, work_dir):
        require_russian_locale()
        self.programs = programs
        self.work_dir = os.path.abspath(work_dir)
        os.makedirs(self.work_dir, exist_ok=True)
        self.com1_path = os.path.join(self.work_dir, "com1")  # socat's end for COM1
        self.peer_path = os.path.join(self.work_dir, "regsim-end")  # the simulator's end
        self.missing_com2_path = os.path.join(self.work_dir, "no-such-port")
        # COM3 is the modem's port: the modem cases join it to regsim --modem.
        self.com3_path = os.path.join(self.work_dir, "com3")
        self.modem_peer_path = os.path.join(self.work_dir, "modem-end")
        # Sockets need a short path.
        self.socket_dir = tempfile.mkdtemp(prefix="orb-e2e-")
        self.display = VirtualDisplay(os.path.join(self.work_dir, "xvfb.log"))
        try:
            self.prefix = WinePrefix(os.path.join(self.work_dir, "prefix"), self.display.name)
            self.prefix.ensure_created()
            self.prefix.stop_server()  # whatever an interrupted run left behind
            self.prefix.set_log_pixels(96)  # 100 %, whatever a display case left
            self.prefix.map_ports({"COM1": self.com1_path, "COM2": self.missing_com2_path,
                                   "COM3": self.com3_path})
            self.prefix.start_server()
        except Exception:
            self.display.close()
            raise

    def case_dir(self, case_id):
        """A fresh folder for one case's logs and screenshots."""
        name = re.sub(r"[^A-Za-z0-9_.-]", "_", case_id.split(".", 1)[-1])
        path = os.path.join(self.work_dir, "cases", name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def close(self):
        try:
            self.prefix.stop_server()
        finally:
            self.display.close()
            shutil.rmtree(self.socket_dir, ignore_errors=True)
