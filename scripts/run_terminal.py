#!/usr/bin/env python3
"""Opens the terminal under Wine with COM1 joined to the regulator simulator,
and a modem beside it: COM3, configured as the terminal's "Modem0", joined to
a second simulator that answers as a Hayes modem (any number connects at
9600 baud; its commands choose busy and the other answers).

With a DISPLAY the window opens there and the operator drives it; the run
ends when the window is closed. Without one, the terminal runs on a virtual
display: the driver opens a session (connect button, COM1 or with --modem
the modem and a number, "Ok", then "Выбор устройства" twice with the
simulator's address), waits until the session is open and the periodic poll
has run, and writes a screenshot of the window (screenshot.png) and of the
whole screen (screen.png), then of the parameters panel, the help, the trends,
the journal, a past session, the alarm list and a shift report; --docs copies those the README and the docs
show into docs/."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import config, panels, texts  # noqa: E402
from harness import fleet  # noqa: E402
from harness.display import VirtualDisplay  # noqa: E402
from harness.driver import Driver  # noqa: E402
from harness.processes import Child  # noqa: E402
from harness.regsim import Regsim  # noqa: E402
from harness.rig import SETTINGS_KEY  # noqa: E402
from harness.serial_pair import SerialPair  # noqa: E402
from harness.wine_prefix import WinePrefix  # noqa: E402

SESSION_TIMEOUT_MS = 10000
MEASUREMENTS_TIMEOUT_MS = 5000
MODEM_POSITION = 2  # the first modem entry, after COM1 and COM2
MODEM_NUMBER = "5551234"
PLACEHOLDER_P1 = "##.##"
P1_VALUE = 22
SETTLE_S = 2.5  # one more periodic poll fills every display


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    config.add_program_arguments(parser)
    parser.add_argument("--address", default="00", help="the simulator's slave address")
    parser.add_argument("--headless", action="store_true", help="use a virtual display")
    parser.add_argument("--dpi", type=int, default=96,
                        help="the display's resolution: 96 is 100 %%, 144 is 150 %%")
    parser.add_argument("--docs", action="store_true",
                        help="headless: copy the screenshots the README shows into docs/")
    parser.add_argument("--modem", action="store_true",
                        help="headless: dial the simulator's modem instead of opening COM1")
    return parser.parse_args()


class Session:
    """Everything the run starts, ended in reverse order."""

    def __init__(self):
        self._stops = []

    def keep(self, stop):
        self._stops.append(stop)

    def close(self):
        while self._stops:
            try:
                self._stops.pop()()
            except Exception as problem:  # finish the clean-up whatever happens
                print("clean-up: %s" % problem, file=sys.stderr)


def open_session_headless(drive, address, modem):
    """Opens a session as an operator does; gives whether the measurements
    showed in time (the first reply replaces the placeholder of P1)."""
    drive.click(panels.CONNECT)
    if modem:
        drive.select(panels.DEVICE_LIST, MODEM_POSITION)
        drive.type(panels.NUMBER_FIELD, MODEM_NUMBER)
        drive.click(panels.OK)
        opened = texts.MODEM_CONNECTED_FORMAT % 9600
    else:
        drive.select(panels.DEVICE_LIST, panels.COM1)
        drive.click(panels.OK)
        opened = texts.LINK_OPENED
    answer = drive.wait("status %s" % opened, panels.LINK_TIMEOUT_MS + 5000)
    if not answer["ok"]:
        raise RuntimeError("the link did not open: status %r" % answer.get("seen"))
    drive.click(panels.SELECT_DEVICE)
    drive.type(panels.ADDRESS_FIELD, address)
    drive.click(panels.SELECT_DEVICE)  # queues the RemoteConnect
    label = texts.ADDRESS_LABEL + address
    if not drive.wait("text %d %s" % (panels.ADDRESS_LABEL, label), SESSION_TIMEOUT_MS)["ok"]:
        raise RuntimeError("no session: the address label reads %r"
                           % drive.text(panels.ADDRESS_LABEL))
    answer = drive.wait("text-not %d %s" % (P1_VALUE, PLACEHOLDER_P1), MEASUREMENTS_TIMEOUT_MS)
    if answer["ok"]:
        time.sleep(SETTLE_S)
    return answer["ok"]


def crop_to_window(screen, window, picture):
    """The main window's client area out of a screenshot of the screen."""
    subprocess.run(["convert", screen, "-crop", "%(width)dx%(height)d+%(x)d+%(y)d" % window,
                    "+repage", picture], check=True, timeout=30)


PANEL_TIMEOUT_MS = 15000


def screenshot_parameters_panel(drive, display, window, work):
    """"Параметры регулятора", its reply, a screenshot, then "Выйти"."""
    drive.click(panels.PARAMETERS)
    if not drive.wait("visible %d 1" % panels.SET_BUTTON, PANEL_TIMEOUT_MS)["ok"]:
        raise RuntimeError("the parameters panel did not open")
    time.sleep(SETTLE_S)
    screen = os.path.join(work, "screen-parameters.png")
    if not display.screenshot(screen):
        raise RuntimeError("no screenshot of the parameters panel")
    picture = os.path.join(work, "parameters.png")
    crop_to_window(screen, window, picture)
    drive.click(panels.EXIT_BUTTON)
    return picture


HELP_PAGE_SHOWN = 5  # "Показания и индикаторы"


def screenshot_help(drive, display, work):
    """F1, a page of the help from its contents, and a screenshot of it."""
    drive.ok("f1")
    deadline = time.monotonic() + 10
    while not drive.ok("help")["open"]:
        if time.monotonic() > deadline:
            raise RuntimeError("F1 opened no help window")
        time.sleep(0.1)
    drive.ok("help-entry %d" % HELP_PAGE_SHOWN)
    time.sleep(0.5)
    picture = os.path.join(work, "help.png")
    if not display.screenshot(picture):
        raise RuntimeError("no screenshot of the help")
    return picture


WINDOW_TIMEOUT_S = 10

# The screenshots of a headless run and their names under docs/.
DOCS_PICTURES = {
    "screenshot.png": "screenshot.png",
    "parameters.png": "screenshot-parameters.png",
    "help.png": "screenshot-help.png",
    "trends.png": "trends.png",
    "journal.png": "journal.png",
    "past-session.png": "past-session.png",
    "alarms.png": "alarms.png",
    "round.png": "round.png",
}
# The report of the headless run covers its few seconds of session only; the
# docs' picture of a report (docs/report.png) is a day of the benchmark's
# records: bench/report_bench --keep DIR, rendered by chromium --screenshot.
# A round of the five simulated sites ends within this.
ROUND_TIMEOUT_S = 120
ROUND_IDLE = "Обход не идёт."
ROUND_START = 101  # the round window's "Начать обход"


def screenshot_window(display, state, work, name):
    """The whole window of `state` (its frame, title bar included) as `name`."""
    whole = os.path.join(work, "screen-%s" % name)
    if not display.screenshot(whole):
        raise RuntimeError("no screenshot for %s" % name)
    picture = os.path.join(work, name)
    crop_to_window(whole, state.get("frame") or state["client"], picture)
    return picture


def wait_for_window(read, what):
    deadline = time.monotonic() + WINDOW_TIMEOUT_S
    while True:
        state = read()
        if state.get("open") and state.get("visible", True):
            return state
        if time.monotonic() > deadline:
            raise RuntimeError("%s did not open" % what)
        time.sleep(0.2)


def screenshot_history(drive, display, work):
    """F2 and F3: the trends and the journal of the session, each whole."""
    drive.press("F2")
    time.sleep(SETTLE_S)
    trends = screenshot_window(display, wait_for_window(drive.trends, "the trend window"),
                               work, "trends.png")
    drive.press("F3")
    time.sleep(1.0)
    journal = screenshot_window(display, wait_for_window(drive.journal, "the journal window"),
                                work, "journal.png")
    return [trends, journal]


def records_folder(prefix):
    """The folder of the records in the prefix (the newest holding any)."""
    users = os.path.join(prefix.path, "drive_c", "users")
    found = [folder for folder, _, names in os.walk(users) if any(n.startswith("orb-") for n in names)]
    return max(found, key=os.path.getmtime) if found else users


PAST_SESSION_S = 150  # the record shown has this much of the session at least


def screenshot_past_session(drive, display, sim, prefix, orb_exe, work, opened):
    """`orb.exe /view` of the session's own record, handed to the running copy:
    the session runs on for a while with a step of P2 and the alarms going,
    then the whole record (Home) with the read-out under the mouse."""
    sim.command("set p2 6.5")
    time.sleep(max(0.0, opened + PAST_SESSION_S / 2 - time.monotonic()))
    sim.command("set failure 0")
    sim.command("set mains 0")
    sim.command("set p2 5.5")
    time.sleep(max(0.0, opened + PAST_SESSION_S - time.monotonic()))
    records = os.path.join(prefix.path, "drive_c", "users")
    found = []
    for folder, _, names in os.walk(records):
        found += [os.path.join(folder, n) for n in names
                  if n.startswith("orb-2") and n.endswith(".csv")]
    if not found:
        raise RuntimeError("no session record in %s" % records)
    record = max(found, key=os.path.getmtime)
    windows_path = "Z:" + record.replace("/", "\\")
    subprocess.run(prefix.command("wine", orb_exe, "/view", windows_path), env=prefix.env,
                   timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(SETTLE_S)
    drive.press("F2")  # in front of the journal
    time.sleep(0.5)
    state = wait_for_window(drive.trends, "the trend window with the past session")
    drive.press("Home")  # the whole record
    time.sleep(0.5)
    client = state["client"]
    drive.trends_mouse(client["width"] * 2 // 3, client["height"] // 5)
    time.sleep(0.5)
    return screenshot_window(display, drive.trends(), work, "past-session.png")


def screenshot_alarms(drive, display, sim, work):
    """A failure and a mains loss from the simulator: F4 lists them, not acknowledged."""
    sim.command("set failure 5")
    sim.command("set mains 1")
    drive.press("F4")
    deadline = time.monotonic() + WINDOW_TIMEOUT_S
    def both_active():  # older rows from earlier runs may stand in the list too
        active = [line for line in drive.alarms().get("lines", []) if "ушла" not in line]
        return (any("Пропадание сети" in line for line in active) and
                any("код 5" in line for line in active))

    while not both_active():
        if time.monotonic() > deadline:
            raise RuntimeError("the alarm list did not show the two alarms")
        time.sleep(0.3)
    time.sleep(0.5)
    return screenshot_window(display, drive.alarms(), work, "alarms.png")


def screenshot_report(drive, prefix, work):
    """The shift report of the last 8 hours from the trend window, as a browser renders it."""
    chromium = shutil.which("chromium")
    if chromium is None:
        raise RuntimeError("no chromium to render the report")
    drive.press("F2")
    time.sleep(0.5)
    drive.report_menu()
    drive.report_click("Записать")
    if not drive.wait("msgbox", 15000).get("ok"):
        raise RuntimeError("the report was not written")
    drive.msgbox_no()
    found = []
    for folder, _, names in os.walk(os.path.join(prefix.path, "drive_c", "users")):
        found += [os.path.join(folder, n) for n in names
                  if n.startswith("orb-report-") and n.endswith(".html")]
    if not found:
        raise RuntimeError("no report in the record folder")
    picture = os.path.join(work, "report.png")
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--user-data-dir=" + os.path.join(work, "chromium"),
                    "--screenshot=" + picture, "--window-size=900,1300",
                    "file://" + max(found, key=os.path.getmtime)],
                   check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return picture


def run_round(drive, display, work):
    """Hangs up the hand call, opens the round window (its system-menu item)
    and runs a round of the five simulated sites to its end; gives the
    window's screenshot."""
    drive.click(panels.CONNECT)  # "Разорвать соединение"
    time.sleep(SETTLE_S)
    wait_for_window(drive.round_menu, "the round window")
    drive.round_click(ROUND_START)
    deadline = time.monotonic() + ROUND_TIMEOUT_S
    time.sleep(1.0)
    while drive.round()["status"] != ROUND_IDLE:
        if time.monotonic() > deadline:
            raise RuntimeError("the round did not end: %r" % drive.round()["status"])
        time.sleep(0.5)
    drive.round_menu()  # in front of the main window, which each session's start brings forward
    time.sleep(1.0)
    return screenshot_window(display, drive.round(), work, "round.png")


def copy_to_docs(work):
    docs = os.path.join(ROOT, "docs")
    for name, target in DOCS_PICTURES.items():
        source = os.path.join(work, name)
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(docs, target))
            print("docs/%s" % target)


def main():
    arguments = parse_arguments()
    work = os.path.abspath(arguments.work)
    os.makedirs(work, exist_ok=True)
    headless = arguments.headless or not os.environ.get("DISPLAY")
    session = Session()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        display_name = os.environ.get("DISPLAY", "")
        if headless:
            display = VirtualDisplay(os.path.join(work, "xvfb.log"))
            session.keep(display.close)
            display_name = display.name
        prefix = WinePrefix(os.path.join(work, "prefix"), display_name)
        if not os.path.exists(os.path.join(prefix.path, "system.reg")):
            print("Preparing the Wine prefix (once): %s" % prefix.path)
        prefix.ensure_created()
        com1 = os.path.join(work, "com1")
        com3 = os.path.join(work, "com3")
        prefix.map_ports({"COM1": com1, "COM2": os.path.join(work, "no-such-port"),
                          "COM3": com3})
        prefix.set_log_pixels(arguments.dpi)
        prefix.start_server()
        session.keep(prefix.stop_server)
        prefix.reg_add(SETTINGS_KEY, "Modem0", "REG_SZ", "COM3")
        fleet.store_sites(prefix, fleet.FIVE)
        if headless:  # no window manager: Wine draws the title bars itself
            prefix.reg_add(r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N")

        pair = SerialPair(com1, os.path.join(work, "regsim-end"), os.path.join(work, "socat.log"))
        session.keep(pair.close)
        sockets = tempfile.mkdtemp(prefix="orb-run-")
        session.keep(lambda: shutil.rmtree(sockets, ignore_errors=True))
        sim = Regsim(arguments.regsim, pair.peer_path, work, sockets, arguments.address)
        session.keep(sim.stop)
        print("Simulator at address %s on COM1; frame log: %s" % (arguments.address, sim.log_path))
        modem_pair = SerialPair(com3, os.path.join(work, "modem-end"),
                                os.path.join(work, "socat-modem.log"))
        session.keep(modem_pair.close)
        # The modem plays a fleet: five sites for the rounds, and the number
        # of a hand call at the address asked for.
        sites = fleet.regsim_args(fleet.FIVE, [(MODEM_NUMBER, arguments.address, "answers")])
        modem = Regsim(arguments.regsim, modem_pair.peer_path, work, sockets, arguments.address,
                       ("--modem",) + sites, name="modem")
        session.keep(modem.stop)
        print("Simulator as a modem on COM3 (\"Hayes modem (COM3)\" in the device list);"
              " frame log: %s" % modem.log_path)

        orb = Child("orb", prefix.command("wine", arguments.orb), env=prefix.env,
                    log_path=os.path.join(work, "orb.log"))
        session.keep(orb.stop)
        if not headless:
            print("The terminal is open on %s: connect button, COM1 (or the modem and any"
                  " number), Ok, then \"Выбор устройства\" twice with the address %s."
                  " Close the window to end." % (display_name, arguments.address))
            orb.wait(None)
            return 0

        drive = Driver(prefix, arguments.driver, os.path.join(work, "orbdrive.log"))
        session.keep(drive.quit)
        window = drive.find()["client"]
        measured = open_session_headless(drive, arguments.address, arguments.modem)
        session_opened = time.monotonic()
        served = modem if arguments.modem else sim
        polls = [f for f in served.requests() if bytes(f.data[1:4]) == b"\x04\x00\x13"]
        if len(polls) < 2:
            raise RuntimeError("the simulator saw no periodic poll: %d measurement reads" % len(polls))
        screen = os.path.join(work, "screen.png")
        if not display.screenshot(screen):
            raise RuntimeError("no screenshot")
        picture = os.path.join(work, "screenshot.png")
        crop_to_window(screen, window, picture)
        state = "the measurements show" if measured else "the periodic poll runs"
        over = "over the modem call" if arguments.modem else "on COM1"
        print("A session with the simulator is open %s and %s. Screenshot: %s"
              % (over, state, picture))
        if not arguments.modem:  # a modem link offers no parameters panel
            panel_picture = screenshot_parameters_panel(drive, display, window, work)
            print("The regulator parameters panel: %s" % panel_picture)
        help_picture = screenshot_help(drive, display, work)
        print("The help window (F1): %s" % help_picture)
        for picture in screenshot_history(drive, display, work):
            print("Screenshot: %s" % picture)
        print("The alarm list (F4): %s" % screenshot_alarms(drive, display, served, work))
        try:
            print("A shift report: %s" % screenshot_report(drive, prefix, work))
        except (RuntimeError, subprocess.SubprocessError) as problem:
            print("No picture of a shift report: %s" % problem, file=sys.stderr)
        if not arguments.modem:
            try:
                print("A past session (/view): %s"
                      % screenshot_past_session(drive, display, sim, prefix, arguments.orb,
                                                work, session_opened))
            except (RuntimeError, subprocess.SubprocessError) as problem:
                print("No screenshot of a past session: %s" % problem, file=sys.stderr)
        if arguments.modem:
            picture = run_round(drive, display, work)
            print("A round of five simulated sites: %s" % picture)
            for name in sorted(os.listdir(records_folder(prefix))):
                if name.startswith("orb-round-"):
                    print("Round file: %s" % os.path.join(records_folder(prefix), name))
        if arguments.docs:
            copy_to_docs(work)
        drive.close_window()
        orb.wait(10)
        return 0
    except KeyboardInterrupt:
        return 130
    finally:
        session.close()
        Child.stop_all()


if __name__ == "__main__":
    sys.exit(main())
