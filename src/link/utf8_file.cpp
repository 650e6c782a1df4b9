/*
 * Turns UTF-8 names into filesystem paths, so that opening, removing and renaming take the same
 * names. Failures come back as null or false: PathOf catches the conversion error, and the
 * error_code overloads report what the system refuses.
 */
#include "link/utf8_file.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The path of UTF-8 `text`; false when it is not UTF-8.
bool PathOf(const char* text, std::filesystem::path* path) {
  if (text == nullptr || *text == '\0') return false;
  try {
    *path = std::filesystem::u8path(text);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

std::FILE* OpenUtf8File(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
#ifdef _WIN32
  std::filesystem::path where;
  if (!PathOf(path, &where)) return nullptr;
  const std::string narrowMode(mode);
  // Widened character by character, which holds for ASCII modes such as "wb".
  const std::wstring wideMode(narrowMode.begin(), narrowMode.end());
  return _wfopen(where.c_str(), wideMode.c_str());
#else
  return std::fopen(path, mode);
#endif
}

bool RemoveUtf8File(const char* path) {
  std::filesystem::path where;
  std::error_code error;
  // A file that does not exist also gives false, although remove sets no error for it.
  return PathOf(path, &where) && std::filesystem::remove(where, error) && !error;
}

bool RenameUtf8File(const char* from, const char* to) {
  std::filesystem::path source;
  std::filesystem::path target;
  std::error_code error;
  if (!PathOf(from, &source) || !PathOf(to, &target)) return false;
  // An existing file at the target is replaced.
  std::filesystem::rename(source, target, error);
  return !error;
}
