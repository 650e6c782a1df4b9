"""A long live session: 1 % of the simulator's replies corrupted, an
operator command every few seconds, the link dropped and reopened at a fixed
pace. The terminal's open handles, working set and threads are sampled from
outside at a fixed pace and must not grow.

ORB_SOAK_MINUTES sets the length (default 2, the test command's version;
scripts/soak.sh runs 60). With the defaults of a long run the samples are a
minute apart and the link is dropped every ten minutes; a short run scales
both down so that it still samples and drops a few times. The samples are
printed and written to soak.json in the case's folder."""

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


def soak_minutes():
    return float(os.environ.get("ORB_SOAK_MINUTES", "2"))


def paces(minutes):
    """Seconds between samples and between link drops."""
    seconds = minutes * 60
    if minutes >= 30:
        return 60.0, 600.0
    return max(10.0, seconds / 8), max(30.0, seconds / 2.5)


class SoakTest(TerminalCase):
    def open_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL),
                          timeout_ms=15000)

    def drop_and_reopen(self):
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.open_session()

    def operator_actions(self):
        """What the operator does in turn: each step is taken only if its
        control is enabled at that moment (a mode display not yet shown, a
        pending change or a session being reopened can leave it disabled)."""
        return [
            ("end the session", [panels.REMOTE]),
            ("open the session again", [panels.REMOTE]),
            ("PA mode", [panels.PA_MODE_BUTTON]),
            ("change the PA setpoints", [panels.PA_CHANGE_BUTTON, ("type", panels.PA_UPPER_FIELD,
                                                                   "06.50"),
                                         panels.PA_ENTER_BUTTON]),
            ("QA mode", [panels.QA_MODE_BUTTON]),
            ("parameters panel", [panels.PARAMETERS]),
            ("address panel and RemoteConnect", [panels.SELECT_DEVICE, panels.SELECT_DEVICE]),
            ("QM mode", [panels.QM_MODE_BUTTON]),
        ]

    def act(self, steps):
        """Runs the steps of one action; how many were taken."""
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
        exit_button = self.drive.control(panels.EXIT_BUTTON)
        if exit_button["visible"] and exit_button["enabled"]:  # back to the main view
            self.drive.click(panels.EXIT_BUTTON)
        return taken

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
                steps_taken += self.act(actions[action % len(actions)][1])
                action += 1
                next_action += ACTION_EVERY_S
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
                   "steps_taken": steps_taken, "replies": replies, "corrupted": corrupted}
        with open(os.path.join(self.dir, "soak.json"), "w") as out:
            json.dump(summary, out, indent=1)
        print("\nsoak: %.0f min, %d replies (%d corrupted), %d link drops, %d actions "
              "(%d steps taken)" % (minutes, replies, corrupted, drops, action, steps_taken))
        print("%7s %8s %12s %12s %8s" % ("minute", "handles", "working set", "private", "threads"))
        for s in samples:
            print("%7.2f %8d %9d KiB %9d KiB %8d" % (s["minute"], s["handles"],
                                                     s["working_set_kib"], s["private_kib"],
                                                     s["threads"]))

        self.assertGreater(served, 0, "the periodic poll goes on after the soak")
        self.assertGreater(drops, 0)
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
