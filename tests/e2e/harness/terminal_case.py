"""The base of the cases: per case a fresh pty pair, simulator, terminal and
driver on the shared rig, all ended when the case ends; on failure a
screenshot and the state of the 142 controls are kept in the case's folder."""

import json
import os
import unittest

from . import config, panels, texts
from .driver import Driver
from .processes import Child, wait_until
from .regsim import Regsim
from .rig import SETTINGS_KEY, USER_SETTINGS_KEY
from .serial_pair import SerialPair

ORB_EXIT_TIMEOUT_S = 10


class OperatorSteps:
    """What an operator does to reach a state, for cases to share."""

    def open_link(self, position=panels.COM1):
        """Connect button, a device list entry, "Ok"."""
        self.drive.click(panels.CONNECT)
        self.drive.select(panels.DEVICE_LIST, position)
        self.drive.click(panels.OK)

    def open_link_to_com1(self):
        self.open_link(panels.COM1)
        self.assert_waits("status %s" % texts.LINK_OPENED)

    def set_address(self, address):
        """"Выбор устройства", the address typed over, "Выбор устройства"
        again (which also queues a RemoteConnect)."""
        self.drive.click(panels.SELECT_DEVICE)
        self.assert_waits("visible %d 1" % panels.ADDRESS_FIELD)
        self.drive.type(panels.ADDRESS_FIELD, address)
        self.drive.click(panels.SELECT_DEVICE)

    def start_session(self, address="01"):
        """A link to COM1 and a session at `address` through the address
        panel ("Внешнее управление" is offered only once a session was
        answered); waits until the session's first five reads are answered."""
        self.open_link_to_com1()
        self.set_address(address)
        self.wait_for_requests(6)
        self.assert_waits("text %d %s%s" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL, address))

    def wait_for_requests(self, count, timeout_s=10.0):
        """The terminal's frames once at least `count` are logged."""
        frames = wait_until(lambda: len(self.sim.requests()) >= count and self.sim.requests(),
                            timeout_s)
        self.assertGreaterEqual(len(frames or []), count,
                                "frames written: %r" % self.sim.requests())
        return frames

    def assert_waits(self, condition, timeout_ms=panels.LINK_TIMEOUT_MS):
        answer = self.drive.wait(condition, timeout_ms)
        self.assertTrue(answer["ok"], "waited %d ms for %r, saw %r"
                        % (timeout_ms, condition, answer.get("seen")))
        return answer


class TerminalCase(unittest.TestCase, OperatorSteps):
    # What a case starts with; a case class may change them.
    simulator_address = "01"
    simulator_args = ("--no-noise",)
    start_terminal = True
    # The terminal's command line after its name; "{dir}" stands for the
    # case's folder.
    orb_args = ()
    # The locale of the terminal and the driver (the prefix's, ru_RU.UTF-8,
    # when None).
    wine_locale = None

    def setUp(self):
        self.rig = config.rig()
        self.dir = self.rig.case_dir(self.id())
        self.prefix = self.rig.prefix
        self.env = (self.prefix.env if self.wine_locale is None
                    else self.prefix.env_with_locale(self.wine_locale))
        self.prefix.reg_delete_key(SETTINGS_KEY)
        self.prefix.reg_delete_key(USER_SETTINGS_KEY)
        self.prepare_settings()
        self.pair = SerialPair(self.rig.com1_path, self.rig.peer_path,
                               os.path.join(self.dir, "socat.log"))
        self.addCleanup(self.pair.close)
        self.sim = Regsim(self.rig.programs.regsim, self.rig.peer_path, self.dir,
                          self.rig.socket_dir, self.simulator_address, self.simulator_args)
        self.addCleanup(self.sim.stop)
        self._orbs = []
        self.addCleanup(self._stop_orbs)
        self.drive = Driver(self.prefix, self.rig.programs.driver,
                            os.path.join(self.dir, "orbdrive.log"), self.env)
        self.addCleanup(self.drive.quit)
        self.addCleanup(self._keep_evidence_on_failure)
        if self.start_terminal:
            self.orb = self.start_orb()
            self.drive.find()

    def prepare_settings(self):
        """Registry values to write before the terminal starts."""

    # Processes.

    def start_orb(self):
        args = [arg.replace("{dir}", self.dir) for arg in self.orb_args]
        orb = Child("orb", self.prefix.command("wine", self.rig.programs.orb, *args),
                    env=self.env,
                    log_path=os.path.join(self.dir, "orb.log"))
        self._orbs.append(orb)
        return orb

    def _stop_orbs(self):
        for orb in self._orbs:
            orb.stop()

    def close_orb(self):
        """Closes the main window as the operator does and waits for the end."""
        self.drive.close_window()
        code = self.orb.wait(ORB_EXIT_TIMEOUT_S)
        self.assertIsNotNone(code, "orb.exe did not end after its window was closed")
        return code

    def restart_orb(self):
        self.close_orb()
        self.orb = self.start_orb()
        self.drive.find()

    # Evidence.

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        return outcome is not None and not outcome.success

    def _keep_evidence_on_failure(self):
        if not self._failed():
            return
        self.rig.display.screenshot(os.path.join(self.dir, "failure.png"))
        try:
            with open(os.path.join(self.dir, "controls.json"), "w") as state:
                json.dump(self.drive.call("dump", timeout=10), state, ensure_ascii=False, indent=1)
        except Exception as problem:  # the evidence must not hide the failure
            print("no control dump: %s" % problem)
        print("evidence of %s in %s" % (self.id(), self.dir))

