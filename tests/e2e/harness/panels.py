"""Control indices and groups of the main window as the cases use them."""

ADDRESS_LABEL = 0
VALVE_LABELS = range(50, 58)
PARAMETERS = 74
REMOTE = 75
SELECT_DEVICE = 76
CONNECT = 77
PHONE_BUTTONS = range(118, 123)
NUMBER_FIELD = 126
DEVICE_LIST = 127
OK = 128
ADDRESS_PANEL = range(130, 134)
ADDRESS_FIELD = 133

# The no-link state (start-up and after every reset).
HIDDEN_WITHOUT_LINK = {PARAMETERS} | set(range(78, 142))
DISABLED_WITHOUT_LINK = set(range(35, 65)) | {74, 75, 76}
DEVICE_PANEL = range(117, 130)

COM1, COM2 = 0, 1  # positions in the device list

LINK_TIMEOUT_MS = 5000
