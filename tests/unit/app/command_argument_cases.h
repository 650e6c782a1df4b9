// Command lines (after the program name) and the arguments Windows splits
// them into. Shared by the unit test of the splitter and by the Win32 check
// that holds the same table against CommandLineToArgvW.
#pragma once

struct CommandArgumentCase {
  const char* line;
  const char* arguments[5];  // ends at the first null
};

inline constexpr CommandArgumentCase kCommandArgumentCases[] = {
    {"", {}},
    {" \t ", {}},
    {"a b\tc", {"a", "b", "c"}},
    {"  lead  trail  ", {"lead", "trail"}},
    {"\"abc\" d e", {"abc", "d", "e"}},
    {"\"a b\" \"\" c", {"a b", "", "c"}},
    {"x\"a b\"y z", {"xa by", "z"}},
    {"\"unclosed a b", {"unclosed a b"}},
    // Backslashes count only before a double quote.
    {"a\\\\b d\"e f\"g h", {"a\\\\b", "de fg", "h"}},
    {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
    {"a\\\\\\\"b c", {"a\\\"b", "c"}},
    {"a\\\\\\\\\"b c\" d", {"a\\\\b c", "d"}},
    {"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},
    {"\"C:\\dir\\\" x", {"C:\\dir\" x"}},
    // Two double quotes inside quotes: one literal quote, and quoting ends.
    {"a\"b\"\" c d", {"ab\"", "c", "d"}},
    {"\"\"\"\" x", {"\" x"}},
    {"\"\"\" x", {"\"", "x"}},
    {"\\\"\" a b\"", {"\" a b"}},
    // A switch inside a quoted path is part of the path.
    {"/log \"C:\\my /hayes\\l.txt\" /tapi", {"/log", "C:\\my /hayes\\l.txt", "/tapi"}},
};
