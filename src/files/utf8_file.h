// Files named by UTF-8 paths. On Windows the name goes to the system in
// UTF-16 (_wfopen), so that a folder or file name may hold any character,
// whatever code page the system gives programs that are not Unicode;
// elsewhere the path is the system's own bytes. The platform's side, opening
// and cutting a file, is posix/files_posix.cpp and win32/files/files_win32.cpp.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// The path of UTF-8 `text`; false for an empty text or one that is no UTF-8
// (a setting's stray bytes), which no file is opened by.
bool Utf8Path(const char* text, std::filesystem::path* path);
// The UTF-8 text of `path`; false for a path that has none (on Windows, a
// name the system listed with an unpaired UTF-16 surrogate).
bool Utf8OfPath(const std::filesystem::path& path, std::string* text);

// std::fopen's modes ("wb", "ab"); null when the file cannot be opened,
// also for a path that is no UTF-8.
std::FILE* OpenUtf8File(const char* path, const char* mode);
// Cuts open `file` back to `size` bytes; false when the system refuses.
bool TruncateOpenFile(std::FILE* file, std::uint64_t size);
// std::remove and std::rename of UTF-8 paths; false when the system refuses.
bool RemoveUtf8File(const char* path);
bool RenameUtf8File(const char* from, const char* to);
