#!/usr/bin/env python3
"""Checks the operator's help against the program's own texts and writes it
out as the resource that orb.exe carries.

  build_help.py --help-source docs/help/help.txt --src src [--out FILE]

Every «text» of the help must be a text of the program: an initial text of
a control (src/screen/control_table.cpp) or an interface text
(src/screen/texts.h, and the round window's src/screen/round_texts.h). Runs of blanks count as one blank, a label may be named
without its closing "=" or ":", a ‹placeholder› stands for a part the
program fills in (a printf conversion such as %u, or what the program puts
after a text, as after "Набор... "), and a text may be put together from
program texts around placeholders ("Адрес: ‹адрес› -> N/A"). Every jump
[label](#id) must lead to a page. Any mismatch fails with the help's line,
so that the help and the program cannot drift apart.

With --out the help is written there unchanged (UTF-8): the Windows build
embeds it as an RCDATA resource and the program parses it at run time."""

import argparse
import os
import re
import sys

HOLE = "\x00"
_LITERAL = r"\"((?:[^\"\\]|\\.)*)\""
_TEXT = re.compile(r"constexpr\s+char\s+k\w+\[\]\s*=\s*((?:\s*(?:u8)?" + _LITERAL + r")+)\s*;", re.S)
_ROW = re.compile(r"\{\s*k(?:St|Ed|Bu|Co)\s*,\s*" + _LITERAL)
_PIECE = re.compile(_LITERAL)
_CONVERSION = re.compile(r"%%|%[-+ #0]*\*?(?:\.\*|\.\d+)?\d*l?[duxXfs]")
_ESCAPES = {"\\\\": "\\", "\\\"": "\"", "\\n": "\n", "\\t": "\t"}
_NAMED = re.compile(r"«([^«»]*)»")
_PAGE = re.compile(r"^= .*\{([^{}]+)\}\s*$")
_JUMP = re.compile(r"\]\(#([^)]*)\)")


def _unescape(piece):
    return re.sub(r"\\.", lambda m: _ESCAPES.get(m.group(0), m.group(0)[1]), piece)


def _without_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def program_texts(src):
    """Every interface text and every initial control text, as written."""
    texts_h = ""
    for name in sorted(os.listdir(os.path.join(src, "screen"))):
        if name.endswith("texts.h"):  # texts.h and its companions (alarm_texts.h)
            with open(os.path.join(src, "screen", name), encoding="utf-8") as header:
                texts_h += _without_comments(header.read())
    with open(os.path.join(src, "screen", "control_table.cpp"), encoding="utf-8") as table:
        table_cpp = _without_comments(table.read())
    found = ["".join(_unescape(p) for p in _PIECE.findall(m.group(1)))
             for m in _TEXT.finditer(texts_h)]
    found += [_unescape(m.group(1)) for m in _ROW.finditer(table_cpp)]
    return [text for text in found if text.strip()]


def normalised(text):
    return re.sub(r"\s+", " ", text).strip()


def known_forms(texts):
    """The forms under which the help may name the program's texts: whole
    (a label also without its closing "=" or ":") and as pieces of a text put
    together around placeholders (only as written)."""
    whole, pieces = set(), set()
    for text in texts:
        holes = _CONVERSION.sub(lambda m: "%" if m.group(0) == "%%" else HOLE, text)
        for form in (normalised(text), normalised(holes)):
            whole.add(form)
            pieces.add(form)
            if form[-1:] in ("=", ":"):
                whole.add(form[:-1].rstrip())
    return whole, pieces


def is_known(named, forms):
    whole, known_pieces = forms
    text = normalised(re.sub(r"‹[^›]*›", HOLE, named))
    if text in whole:
        return True
    # Put together from program texts around the placeholders.
    pieces = [normalised(piece) for piece in text.split(HOLE)]
    return (HOLE in text and any(pieces)
            and all(piece == "" or piece in known_pieces for piece in pieces))


def check(help_text, texts):
    """The problems of the help, each with its line; empty when it is sound."""
    forms = known_forms(texts)
    problems = []
    pages = set()
    jumps = []
    for number, line in enumerate(help_text.splitlines(), 1):
        if line.startswith("%"):
            continue
        page = _PAGE.match(line)
        if page:
            pages.add(page.group(1).strip())
        for named in _NAMED.findall(line):
            if not is_known(named, forms):
                problems.append("line %d: «%s» is no text of the program" % (number, named))
        jumps += [(number, target) for target in _JUMP.findall(line)]
        if line.count("«") != line.count("»"):
            problems.append("line %d: « and » do not pair" % number)
    for number, target in jumps:
        if target not in pages:
            problems.append("line %d: a jump to #%s, which is no page" % (number, target))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--help-source", required=True)
    parser.add_argument("--src", required=True, help="the program's src folder")
    parser.add_argument("--out", help="where to write the help resource")
    arguments = parser.parse_args()
    with open(arguments.help_source, encoding="utf-8") as source:
        help_text = source.read()
    texts = program_texts(arguments.src)
    problems = check(help_text, texts)
    for problem in problems:
        print("%s: %s" % (arguments.help_source, problem), file=sys.stderr)
    if problems:
        return 1
    named = sum(len(_NAMED.findall(line)) for line in help_text.splitlines()
                if not line.startswith("%"))
    print("help: %d program texts named, every one found among the program's %d texts"
          % (named, len(texts)))
    if arguments.out:
        os.makedirs(os.path.dirname(os.path.abspath(arguments.out)), exist_ok=True)
        with open(arguments.out, "w", encoding="utf-8", newline="\n") as out:
            out.write(help_text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
