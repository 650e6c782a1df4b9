// A site's name (UTF-8) as a text of the program: the program's texts are
// compiled in code page 1251 for Windows and stay UTF-8 elsewhere.
#pragma once
#include <string>

// A character that code page 1251 lacks, and a broken sequence, become '?'.
std::string ProgramTextOfSiteName(const std::string& utf8);
