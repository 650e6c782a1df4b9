"""The help's checker: which ways of naming a program text it accepts."""

import unittest

import build_help

PROGRAM_TEXTS = ["Установить соединение", "Адрес: ", " -> N/A", "Набор... ", "ШУ (%u %%)",
                 "Svrl фактическое=", "Qу  = ", "Номер :",
                 "Соединение установлено... на скорости %d бод"]


class NamedTextTest(unittest.TestCase):
    def test_named_texts(self):
        forms = build_help.known_forms(PROGRAM_TEXTS)
        cases = [
            ("Установить соединение", True),
            ("Установить  соединение", True),     # runs of blanks are one blank
            ("Установить соединения", False),
            ("Установить", False),                 # a part of a text is no text
            ("Адрес: ‹адрес›", True),              # a text the program completes
            ("Адрес: ‹адрес› -> N/A", True),       # texts put together
            ("Адрес ‹адрес›", False),
            ("Набор... ‹номер›", True),
            ("Набор ‹номер›", False),
            ("ШУ (‹процент› %)", True),            # a printf conversion
            ("ШУ (‹процент›)", False),
            ("Соединение установлено... на скорости ‹скорость› бод", True),
            ("Соединение установлено... на скорости ‹скорость›", False),
            ("Svrl фактическое", True),            # a label without its "="
            ("Qу", True),
            ("Номер", True),
            ("‹номер›", False),                     # nothing of the program's own
        ]
        for named, known in cases:
            with self.subTest(named=named):
                self.assertEqual(build_help.is_known(named, forms), known)

    def test_problems_carry_their_line(self):
        help_text = ("= Содержание {contents}\n"
                     "Нажмите «Установить соединение».\n"
                     "Нажмите «Соединить» и см. [раздел](#nowhere).\n")
        problems = build_help.check(help_text, PROGRAM_TEXTS)
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(problems[0].startswith("line 3: «Соединить»"), problems)
        self.assertTrue(problems[1].startswith("line 3: a jump to #nowhere"), problems)


if __name__ == "__main__":
    unittest.main()
