"""Control indices and groups of the main window as the cases use them.

Every name of src/screen/control_indices.h is here under its upper-case name
(kFirstValveLabel: FIRST_VALVE_LABEL), read from the header itself; below
are the groups and the shorter names the cases use."""

from . import sources

globals().update(sources.control_indices())

VALVE_LABELS = range(FIRST_VALVE_LABEL, FIRST_VALVE_LABEL + VALVE_LABEL_COUNT)  # noqa: F821
PARAMETERS = PARAMETERS_BUTTON  # noqa: F821
REMOTE = REMOTE_BUTTON  # noqa: F821
SELECT_DEVICE = SELECT_DEVICE_BUTTON  # noqa: F821
CONNECT = CONNECT_BUTTON  # noqa: F821
OK = OK_BUTTON  # noqa: F821
PHONE_BUTTONS = range(FIRST_PHONE_BUTTON, FIRST_PHONE_BUTTON + PHONE_BUTTON_COUNT)  # noqa: F821
ADDRESS_PANEL = range(FIRST_ADDRESS_PANEL, LAST_ADDRESS_PANEL + 1)  # noqa: F821
DEVICE_PANEL = range(FIRST_DEVICE_PANEL, LAST_DEVICE_PANEL + 1)  # noqa: F821

# The no-link state (start-up and after every reset), as the lifecycle gives it.
HIDDEN_WITHOUT_LINK = {PARAMETERS} | set(range(FIRST_PARAMETERS_PANEL, LAST_CONTROL + 1))  # noqa: F821
DISABLED_WITHOUT_LINK = set(range(FIRST_SETPOINT_FIELD, LAST_MODE_BUTTON + 1)) | {74, 75, 76}  # noqa: F821

COM1, COM2 = 0, 1  # positions in the device list

LINK_TIMEOUT_MS = 5000
