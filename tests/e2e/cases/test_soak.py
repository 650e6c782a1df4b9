"""A long live session: 1 % of the simulator's replies corrupted, an
operator command every few seconds, the link dropped and reopened at a fixed
pace. The terminal's open handles, working set and threads are sampled from
outside at a fixed pace and must not grow.

ORB_SOAK_MINUTES sets the length (default 2, the test command's version;
scripts/soak.sh runs 60). With the defaults of a long run the samples are a
minute apart and the link is dropped every ten minutes; a short run scales
both down so that it still samples and drops a few times.
ORB_SOAK_DROP_MINUTES and ORB_SOAK_SAMPLE_MINUTES set those paces instead
(a 12-minute run with a drop every 2 minutes passes several drops).

Each operator action waits for its own outcome (the panel shown and closed
again, the mode confirmed, the write sent, the session open or ended) before
the next, so that a link drop always finds the main view it expects. The
samples are printed and written to soak.json in the case's folder."""

import json
import os
import time

from harness import panels, texts
from harness.terminal_case import TerminalCase

ACTION_EVERY_S = 4.0
CORRUPT_PERCENT = 1

# How much a sample may lie above the steady state of the run's first part
# before it counts as growth: Wine's own bookkeeping moves these a little.
HANDLE_SLACK = 4
THREAD_SLACK = 0
WORKING_SET_SLACK = 0.10  # of the first part's largest working set
PRIVATE_SLACK = 0.10


OUTCOME_TIMEOUT_S = 15.0


def soak_minutes():
    return float(os.environ.get("ORB_SOAK_MINUTES", "2"))


def paces(minutes):
    """Seconds between samples and between link drops."""
    seconds = minutes * 60
    if minutes >= 30:
        sample, drop = 60.0, 600.0
    else:
        sample, drop = max(10.0, seconds / 8), max(30.0, seconds / 2.5)
    sample = float(os.environ.get("ORB_SOAK_SAMPLE_MINUTES", sample / 60)) * 60
    drop = float(os.environ.get("ORB_SOAK_DROP_MINUTES", drop / 60)) * 60
    return sample, drop


class SoakTest(TerminalCase):
    def open_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL),
                          timeout_ms=15000)

    def back_to_the_main_view(self):
        """Closes the parameters panel if it is open, and waits until it is."""
        if self.drive.control(panels.EXIT_BUTTON)["visible"]:
            self.drive.click(panels.EXIT_BUTTON)
            self.assert_waits("visible %d 0" % panels.EXIT_BUTTON)

    def drop_and_reopen(self):
        self.back_to_the_main_view()
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.open_session()

    # What each action waits for once its steps are taken.

    def in_session(self):
        return self.drive.control(panels.PARAMETERS)["enabled"]

    def mode_confirmed(self, button):
        return lambda: self.drive.control(button)["enabled"]

    def written_since(self, count, function):
        return lambda: any(f.data[1:2] == bytes([function]) for f in self.sim.requests()[count:])

    def panel_shown_then_closed(self):
        if not self.drive.control(panels.EXIT_BUTTON)["visible"]:
            return False
        self.back_to_the_main_view()
        return True

    def operator_actions(self):
        """What the operator does in turn, and the outcome each one waits
        for: each step is taken only if its control is enabled at that moment
        (a mode display not yet shown, a pending change or a session being
        reopened can leave it disabled); the outcome is awaited only when
        every step was taken. `count` is the simulator's request count
        before the action. The session button toggles: its two actions are
        taken only in the state they leave (a link drop between them leaves
        the session open)."""
        return [
            ("end the session", [panels.REMOTE], lambda count: lambda: not self.in_session(),
             self.in_session),
            ("open the session again", [panels.REMOTE], lambda count: self.in_session,
             lambda: not self.in_session()),
            ("PA mode", [panels.PA_MODE_BUTTON],
             lambda count: self.mode_confirmed(panels.PA_MODE_BUTTON)),
            ("change the PA setpoints", [panels.PA_CHANGE_BUTTON, ("type", panels.PA_UPPER_FIELD,
                                                                   "06.50"),
                                         panels.PA_ENTER_BUTTON],
             lambda count: self.written_since(count, 0x10)),
            ("QA mode", [panels.QA_MODE_BUTTON],
             lambda count: self.mode_confirmed(panels.QA_MODE_BUTTON)),
            ("parameters panel", [panels.PARAMETERS], lambda count: self.panel_shown_then_closed),
            ("address panel and RemoteConnect", [panels.SELECT_DEVICE, panels.SELECT_DEVICE],
             lambda count: self.in_session),
            ("QM mode", [panels.QM_MODE_BUTTON],
             lambda count: self.mode_confirmed(panels.QM_MODE_BUTTON)),
        ]

    def act(self, action):
        """Runs the steps of one action, then waits for its outcome. Gives
        how many steps were taken and the outcome's wait in seconds (None
        when not all steps were taken, -1 when the outcome never came)."""
        _, steps, outcome = action[:3]
        if len(action) > 3 and not action[3]():
            return 0, None
        count = len(self.sim.requests())
        taken = 0
        for step in steps:
            kind, index, text = step if isinstance(step, tuple) else ("click", step, None)
            control = self.drive.control(index)
            if not (control["visible"] and control["enabled"]):
                break
            if kind == "type":
                self.drive.type(index, text)
            else:
                self.drive.click(index)
            taken += 1
        waited = None
        if taken == len(steps):
            holds = outcome(count)
            started = time.monotonic()
            while not holds():
                if time.monotonic() - started > OUTCOME_TIMEOUT_S:
                    break
                time.sleep(0.1)
            else:
                waited = time.monotonic() - started
            if waited is None:
                waited = -1.0
        self.back_to_the_main_view()
        return taken, waited

    def sample(self, started):
        stats = self.drive.ok("procstats")
        return {"minute": round((time.monotonic() - started) / 60, 2),
                "handles": stats["handles"], "working_set_kib": stats["working_set"] // 1024,
                "private_kib": stats["private"] // 1024, "threads": stats["threads"],
                "requests": len(self.sim.requests())}

    def test_live_session_with_faults_keeps_its_resources(self):
        minutes = soak_minutes()
        sample_every, drop_every = paces(minutes)
        self.open_session()
        self.sim.command("corrupt-rate %d" % CORRUPT_PERCENT)

        actions = self.operator_actions()
        started = time.monotonic()
        end = started + minutes * 60
        next_action, next_sample, next_drop = started, started + sample_every, started + drop_every
        samples, drops, steps_taken, action = [], 0, 0, 0
        outcomes, missed, slowest = 0, [], 0.0
        while time.monotonic() < end:
            now = time.monotonic()
            if now >= next_drop:
                self.drop_and_reopen()
                drops += 1
                next_drop += drop_every
            if now >= next_sample:
                samples.append(self.sample(started))
                print("soak sample %s" % json.dumps(samples[-1]), flush=True)
                next_sample += sample_every
            if now >= next_action:
                taken, waited = self.act(actions[action % len(actions)])
                steps_taken += taken
                if waited is not None:
                    outcomes += 1
                    slowest = max(slowest, waited)
                    if waited < 0:
                        missed.append(actions[action % len(actions)][0])
                action += 1
                # The next action is due a pace after this one ended.
                next_action = max(next_action + ACTION_EVERY_S, time.monotonic())
            time.sleep(0.2)
        samples.append(self.sample(started))

        # The session is alive at the end: the poll still goes on.
        if not self.drive.control(panels.PARAMETERS)["enabled"]:
            self.drive.click(panels.REMOTE)
        before = len(self.sim.requests())
        time.sleep(5)
        served = len(self.sim.requests()) - before
        corrupted = sum(1 for f in self.sim.frames(["out"]) if "checksum corrupted" in f.note)
        replies = len(self.sim.frames(["out"]))
        summary = {"minutes": minutes, "samples": samples, "drops": drops, "actions": action,
                   "steps_taken": steps_taken, "outcomes": outcomes, "outcomes_missed": missed,
                   "slowest_outcome_s": round(slowest, 2), "replies": replies,
                   "corrupted": corrupted, "sample_every_s": sample_every,
                   "drop_every_s": drop_every}
        with open(os.path.join(self.dir, "soak.json"), "w") as out:
            json.dump(summary, out, indent=1)
        print("\nsoak: %.0f min, %d replies (%d corrupted), %d link drops, %d actions "
              "(%d steps taken, %d outcomes awaited, slowest %.1f s, missed %s)"
              % (minutes, replies, corrupted, drops, action, steps_taken, outcomes, slowest,
                 missed or "none"))
        print("%7s %8s %12s %12s %8s" % ("minute", "handles", "working set", "private", "threads"))
        for s in samples:
            print("%7.2f %8d %9d KiB %9d KiB %8d" % (s["minute"], s["handles"],
                                                     s["working_set_kib"], s["private_kib"],
                                                     s["threads"]))

        self.assertGreater(served, 0, "the periodic poll goes on after the soak")
        self.assertGreater(drops, 0)
        self.assertEqual(missed, [], "every action's outcome came")
        self.assertGreater(corrupted, 0, "some replies were corrupted")
        self.assertGreaterEqual(len(samples), 4)
        self.assert_no_growth(samples)

    def assert_no_growth(self, samples):
        """The later part of the run stays within the first part's range."""
        half = len(samples) // 2
        first, later = samples[:half], samples[half:]
        limits = {
            "handles": max(s["handles"] for s in first) + HANDLE_SLACK,
            "threads": max(s["threads"] for s in first) + THREAD_SLACK,
            "working_set_kib": max(s["working_set_kib"] for s in first) * (1 + WORKING_SET_SLACK),
            "private_kib": max(s["private_kib"] for s in first) * (1 + PRIVATE_SLACK),
        }
        for name, limit in limits.items():
            grown = [s for s in later if s[name] > limit]
            self.assertEqual(grown, [], "%s grew beyond %.0f" % (name, limit))
