"""Names read from the program's own headers, so that the cases and the
program can never disagree on a control index or an interface text.

`constexpr int kFirstValveLabel = 50;` in src/screen/control_indices.h
becomes FIRST_VALVE_LABEL = 50; `constexpr char kDirectLinkOpened[] = "...";`
in src/screen/texts.h becomes DIRECT_LINK_OPENED."""

import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCREEN = os.path.join(ROOT, "src", "screen")

_INT = re.compile(r"constexpr\s+int\s+k(\w+)\s*=\s*(\d+)\s*;")
_TEXT = re.compile(r"constexpr\s+char\s+k(\w+)\[\]\s*=\s*((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;", re.S)
_LIST = re.compile(r"constexpr\s+const\s+char\s*\*\s*k(\w+)\[\w*\]\s*=\s*\{(.*?)\}\s*;", re.S)
_PIECE = re.compile(r"\"((?:[^\"\\]|\\.)*)\"")
_ESCAPES = {"\\\\": "\\", "\\\"": "\"", "\\n": "\n", "\\t": "\t"}


def snake(camel):
    """FirstValveLabel -> FIRST_VALVE_LABEL; P1Display -> P1_DISPLAY."""
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])", "_", camel).upper()


def _unescape(piece):
    return re.sub(r"\\.", lambda m: _ESCAPES.get(m.group(0), m.group(0)[1]), piece)


def _read(name):
    with open(os.path.join(SCREEN, name), encoding="utf-8") as header:
        return re.sub(r"//[^\n]*", "", header.read())


def control_indices():
    """Every named control index of control_indices.h."""
    return {snake(name): int(value) for name, value in _INT.findall(_read("control_indices.h"))}


def interface_texts():
    """Every text of texts.h, with its adjacent literals joined."""
    found = {}
    for name, literals in _TEXT.findall(_read("texts.h")):
        found[snake(name)] = "".join(_unescape(p) for p in _PIECE.findall(literals))
    return found


def interface_text_lists():
    """Every list of texts of texts.h (a `constexpr const char* kName[] = {...}`)."""
    return {snake(name): [_unescape(p) for p in _PIECE.findall(body)]
            for name, body in _LIST.findall(_read("texts.h"))}


_COLUMN = re.compile(r"^\s*\{\s*\"((?:[^\"\\]|\\.)*)\"\s*,\s*Write", re.M)


def record_header():
    """The session record's column headers, from its column table."""
    path = os.path.join(ROOT, "src", "records", "record_columns.cpp")
    with open(path, encoding="utf-8") as table:
        return [_unescape(h) for h in _COLUMN.findall(table.read())]
