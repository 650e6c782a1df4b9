#!/usr/bin/env python3
"""Writes the committed seed corpora of the fuzz targets (corpus/NAME/*)
from real frames and texts: the terminal's requests and the simulator's
replies as its frame log shows them, the field texts an operator types.
Run it again after changing the seeds below; the files are committed."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crc(data):
    value = 0xFFFF
    for byte in data:
        value ^= byte
        for _ in range(8):
            value = (value >> 1) ^ 0xA001 if value & 1 else value >> 1
    return bytes([value & 0xFF, value >> 8])


def frame(hex_text):
    return bytes.fromhex(hex_text)


# Replies of the simulator at address 01, from its frame log.
REPLIES = {
    1: frame("01 04 02 00 00 B9 30"),
    9: frame("01 04 24 00 00 41 40 81 C8 40 AF 00 00 41 70 40 C2 42 FF 00 32 00 32 00 00 00 00"
             " 00 00 00 00 00 32 99 9A 41 49 00 03 36 6F"),
    10: frame("01 03 24 00 00 40 C0 00 00 40 A0 00 00 40 D0 00 00 40 90 00 00 43 16 00 00 40 D0"
              " 00 00 40 A0 00 00 40 80 00 00 43 48 91 43"),
    11: frame("01 02 01 00 A1 88"),
    12: frame("01 03 26 00 00 41 00 00 00 40 40 00 00 3F 00 00 00 41 48 00 00 3F 00 00 05 00 0A"
              " 00 1E 00 19 00 10 00 0A 00 40 00 80 00 FF B5 37"),
    15: frame("01 03 0A 00 04 00 02 00 0A 00 00 41 80 9C 47"),
}
# Write confirmations: echoes of the start and quantity (16) or the value (5, 6).
for kind, body in {2: "01 10 00 25 00 04", 3: "01 10 00 29 00 06", 4: "01 10 00 2F 00 08",
                   5: "01 06 00 24 00 03", 6: "01 05 00 09 FF 00", 7: "01 05 00 09 00 00",
                   8: "01 05 00 01 FF 00", 13: "01 10 00 37 00 12", 14: "01 06 00 49 00 FF",
                   16: "01 10 00 4A 00 05"}.items():
    REPLIES[kind] = frame(body) + crc(frame(body))

# Requests of the terminal to address 01.
REQUESTS = [frame(h) for h in (
    "01 04 00 20 00 01 30 00", "01 04 00 13 00 12 81 C2", "01 03 00 25 00 12 D4 0C",
    "01 02 00 12 00 01 19 CF", "01 03 00 37 00 13 B5 C9", "01 03 00 4A 00 05 A4 1F",
    "01 06 00 24 00 03 C9 C0")]
REQUESTS.append(frame("01 10 00 25 00 04 08 00 00 40 D0 00 00 40 A0")
                + crc(frame("01 10 00 25 00 04 08 00 00 40 D0 00 00 40 A0")))

FIELD_TEXTS = [b"01.50", b"0250.0", b"12.34", b"-0.25", b"+ 05.0", b"00012.50", b"0.50", b"00300",
               b"1e300", b"  +3.5e-2", b"16", b"000012", b"1.5e-45", b"340282356779733661637539395458142568448"]
ADDRESS_TEXTS = [b"00", b"01", b"1F", b"0x1f", b"-01", b"  7", b"FF", b"ABCDEFG"]
COMMANDS = [b"set p1 3.5", b"set failure 5", b"corrupt-next", b"late-tail 415 3", b"flip-next 12",
            b"noise-next 3 before", b"status", b"set reg 0x25 1.5f", b"delay-next 500",
            b"short-next 4", b"exception-next 2", b"set mode 7", b"set tg nan", b"corrupt-rate 1",
            b"get reg 0x13", b"address 01", b"help"]


def write(name, seeds):
    folder = os.path.join(HERE, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.unlink(os.path.join(folder, old))
    for number, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed-%02d" % number), "wb") as out:
            out.write(seed)


def main():
    write("field_text", [bytes([len(t) + 1]) + t for t in FIELD_TEXTS])
    write("address_text", [bytes([8]) + t for t in ADDRESS_TEXTS])
    # Values as the registry holds them: phone numbers and the address.
    write("settings_load", [b"\x01\x00" + b"84951234567\x00\\x" + b"01\x00\\x" + b"\xff" * 8,
                            b"\x00" + b"1" * 300 + b"\\x" + b"\x01" * 8])
    write("regsim_framer", [b"".join(REQUESTS) + b"\x00\x01\x01",
                            REQUESTS[0] + REQUESTS[1][:3] + b"\x05" + REQUESTS[1][3:] + b"\x10\x01"])
    write("regsim_commands", [b"\\x".join(COMMANDS[i:i + 4]) + b"\\x\x01\x00"
                              for i in range(0, len(COMMANDS), 4)])
    write("replies", [REPLIES[k] + bytes([0, k - 1]) for k in sorted(REPLIES)]
          + [b"".join(REPLIES[k] + bytes([0x00]) for k in (1, 9, 10, 11, 12, 15)) + b"\x00"])
    # A number, then the modem's answers: OK to the set-up, CONNECT, then NO CARRIER.
    write("dial_string", [b"\x075551234\x01" + b"\x06\r\nOK\r\n" * 4 + b"\x0e\r\nCONNECT 9600\r\n"
                          + b"\x0c\r\nNO CARRIER\r\n",
                          b"\x0712\rATZ\x00" + b"\x020\r" * 6 + b"\x0312\r"])
    write("masks", [b"01.50\x00\x00", b"1F\x02\x00", b"0250.0\x01\x05", b"xyz\x02\x00"])


if __name__ == "__main__":
    main()
