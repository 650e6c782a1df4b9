"""The fleet of simulated sites that the modem simulator plays for the
rounds: each site's number, controller address and behaviour, as regsim's
--site takes them, and as the terminal's sites ("Site0".. in the settings)."""

from harness.rig import SETTINGS_KEY

# name, number, address, behaviour and plant settings
FIVE = [
    ("Северная", "101", "01", "answers"),
    ("Южная", "102", "02", "busy:1"),
    ("Западная", "103", "03", "noanswer"),
    ("Восточная", "104", "04", "hangup:1.2"),
    ("Центральная", "105", "05", "answers failure=3"),
]


def regsim_args(sites, extra=()):
    """--site options for the modem simulator; `extra` are more (number,
    address, behaviour) sites beside the round's, such as a hand call's."""
    args = []
    for _name, number, address, behaviour in sites:
        args += ["--site", "%s %s %s" % (number, address, behaviour)]
    for number, address, behaviour in extra:
        args += ["--site", "%s %s %s" % (number, address, behaviour)]
    return tuple(args)


def store_sites(prefix, sites, retry_minutes=0, retries=1):
    """The sites and the round's settings in the user's key of the prefix."""
    for k, (name, number, address, _behaviour) in enumerate(sites):
        prefix.reg_add(SETTINGS_KEY, "Site%d" % k, "REG_SZ", "%s;%s;%s;" % (name, number, address))
    prefix.reg_add(SETTINGS_KEY, "RoundRetryMinutes", "REG_SZ", str(retry_minutes))
    prefix.reg_add(SETTINGS_KEY, "RoundRetries", "REG_SZ", str(retries))
