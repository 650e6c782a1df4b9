"""A Wine prefix of the suite's own: created once with `wineboot -i`, its COM
ports mapped explicitly, its registry read and written with `wine reg`.

Wine opens a serial device in its server, and as root that open would pass
through a tty's exclusive mode (TIOCEXCL). Every Wine process of the suite,
the server included, therefore runs without CAP_SYS_ADMIN, so that a port
held exclusively by another program cannot be opened, as on Windows."""

import os
import re
import subprocess
import tempfile
import time

PORTS_KEY = r"HKLM\Software\Wine\Ports"
# Wine 8 takes the system's resolution from the hardware profile's fonts key
# (HKEY_CURRENT_CONFIG); later versions read the desktop's. Both are set.
LOG_PIXELS_KEYS = (r"HKCC\Software\Fonts", r"HKCU\Control Panel\Desktop")
REG_LINE = re.compile(r"^ {4}(.+?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$")


class WinePrefix:
    def __init__(self, path, display):
        self.path = path
        self.env = dict(os.environ)
        self.env.update(
            WINEPREFIX=path,
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=",
            LANG="ru_RU.UTF-8",
            LC_ALL="ru_RU.UTF-8",
            DISPLAY=display,
        )
        self.env.pop("WINEARCH", None)
        self._wrapper = []
        if os.geteuid() == 0:
            self._wrapper = ["setpriv", "--bounding-set=-sys_admin", "--inh-caps=-sys_admin"]

    def env_with_locale(self, name):
        """The environment of a Wine process under another locale."""
        env = dict(self.env)
        env.update(LANG=name, LC_ALL=name)
        return env

    def command(self, *argv):
        """The argv that runs a Wine command in this prefix."""
        return self._wrapper + list(argv)

    def run(self, *argv, timeout=120, check=True):
        """Runs a Wine command and waits for it (not for the services it may
        start, which keep its output open: so output goes to files, not pipes)."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(self.command(*argv), env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(argv, code, out.read(), err.read())
        if check and result.returncode != 0:
            raise RuntimeError(
                "%s failed (%d): %s"
                % (" ".join(argv), result.returncode, result.stderr.decode("cp866", "replace"))
            )
        return result

    def ensure_created(self):
        """Creates the prefix on first use; later runs reuse it."""
        if os.path.exists(os.path.join(self.path, "system.reg")):
            return False
        os.makedirs(self.path, exist_ok=True)
        self.run("wineboot", "-i", timeout=300)
        self.run("wineserver", "-w", timeout=300)
        return True

    def start_server(self):
        """A persistent server for the whole run: each case starts faster."""
        subprocess.Popen(
            self.command("wineserver", "-p"),
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        ).wait(timeout=60)

    def stop_server(self):
        """Kills the server and waits until it has gone: a `wine` command
        started while the old server is still saving its registry may find
        it half closed and fail."""
        for flag in ("-k", "-w"):
            subprocess.run(
                self.command("wineserver", flag),
                env=self.env,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                timeout=60,
            )

    def map_ports(self, ports):
        """Maps each COM port name to a device path (present or not); restarts
        the server when the mapping changed, as Wine reads it at start."""
        current = self.reg_query(PORTS_KEY)
        changed = False
        for name, target in ports.items():
            if current.get(name) != ("REG_SZ", target):
                self.reg_add(PORTS_KEY, name, "REG_SZ", target)
                changed = True
        if changed:
            self.stop_server()
        return changed

    def set_log_pixels(self, dpi):
        """The display's resolution (96 is 100 %); Wine reads it when its
        server starts, so the server is restarted when it changed. True then."""
        wanted = ("REG_DWORD", "0x%x" % dpi)
        if all(self.reg_query(key).get("LogPixels") == wanted for key in LOG_PIXELS_KEYS):
            return False
        for key in LOG_PIXELS_KEYS:
            self.reg_add(key, "LogPixels", "REG_DWORD", str(dpi))
        self.stop_server()
        self.start_server()
        return True

    def reg_query(self, key):
        """The values of `key` as {name: (type, data)}; {} when it is missing."""
        result = self.run("wine", "reg", "query", key, check=False)
        values = {}
        if result.returncode != 0:
            return values
        for line in result.stdout.decode("cp866", "replace").splitlines():
            match = REG_LINE.match(line.rstrip("\r"))
            if match:
                values[match.group(1)] = (match.group(2), match.group(3) or "")
        return values

    def reg_add(self, key, name, kind, data, attempts=3):
        """`reg add` with /f is idempotent, so a try that met a server in the
        middle of a restart is tried again a moment later."""
        argv = ("wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
        for attempt in range(1, attempts + 1):
            result = self.run(*argv, check=attempt == attempts)
            if result.returncode == 0:
                return
            print("%s failed (%d), tried again" % (" ".join(argv), result.returncode))
            time.sleep(2)

    def reg_delete_key(self, key):
        self.run("wine", "reg", "delete", key, "/f", check=False)
