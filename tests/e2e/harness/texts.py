"""The terminal's own texts and request frames as the cases expect them.

The interface texts come from src/screen/texts.h itself, every one under
its upper-case name (kDirectLinkOpened: DIRECT_LINK_OPENED), so the cases and
the program never disagree on a text. The request frames are written out
here independently of the program's catalogue: a mistake there must show."""

from . import sources

globals().update(sources.interface_texts())
globals().update(sources.interface_text_lists())
RECORD_HEADER = sources.record_header()

CONNECT = CONNECT_BUTTON  # noqa: F821
DISCONNECT = DISCONNECT_BUTTON  # noqa: F821
LINK_OPENED = DIRECT_LINK_OPENED  # noqa: F821
LINK_FAILED = DIRECT_LINK_FAILED  # noqa: F821
NOT_AVAILABLE = ADDRESS_NOT_AVAILABLE  # noqa: F821


def frame(hex_text):
    return bytes.fromhex(hex_text)


# Requests to address 01 with their checksums, as the catalogue defines them.
REMOTE_CONNECT_01 = frame("01 04 00 20 00 01 30 00")
READ_MEASUREMENTS_01 = frame("01 04 00 13 00 12 81 C2")
READ_REFS_01 = frame("01 03 00 25 00 12 D4 0C")
READ_POWER_STATUS_01 = frame("01 02 00 12 00 01 19 CF")
READ_PARAMETERS_01 = frame("01 03 00 37 00 13 B5 C9")
READ_FILTER_SETTINGS_01 = frame("01 03 00 4A 00 05 A4 1F")
SESSION_START_01 = [READ_MEASUREMENTS_01, READ_REFS_01, READ_POWER_STATUS_01, READ_PARAMETERS_01,
                    READ_FILTER_SETTINGS_01]
PERIODIC_POLL_01 = [READ_MEASUREMENTS_01, READ_REFS_01, READ_POWER_STATUS_01]
