"""The run's settings, given by the runner before the cases load, and the
rig they share (made on first use, closed by the runner)."""

from .rig import Programs, Rig

_settings = {}
_rig = []


def add_program_arguments(parser):
    """The programs a run needs and its work folder, as command-line options."""
    parser.add_argument("--orb", required=True, help="orb.exe")
    parser.add_argument("--driver", required=True, help="orbdrive.exe")
    parser.add_argument("--regsim", required=True, help="the simulator")
    parser.add_argument("--work", required=True, help="folder for the prefix, logs, screenshots")


def configure(programs, work_dir):
    _settings.update(programs=programs, work_dir=work_dir)


def rig():
    if not _rig:
        if not _settings:
            raise RuntimeError("run the cases through tests/e2e/run_e2e.py")
        _rig.append(Rig(_settings["programs"], _settings["work_dir"]))
    return _rig[0]


def close():
    while _rig:
        _rig.pop().close()


__all__ = ["Programs", "add_program_arguments", "configure", "rig", "close"]
