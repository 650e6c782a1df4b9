#include "files/utf8_file.h"

#include <filesystem>
#include <string>
#include <system_error>

bool Utf8Path(const char* text, std::filesystem::path* path) {
  if (text == nullptr || *text == '\0') return false;
  try {
    *path = std::filesystem::u8path(text);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool Utf8OfPath(const std::filesystem::path& path, std::string* text) {
  try {
    *text = path.u8string();
  } catch (const std::system_error&) {
    text->clear();
    return false;
  }
  return true;
}

bool RemoveUtf8File(const char* path) {
  std::filesystem::path where;
  std::error_code error;
  return Utf8Path(path, &where) && std::filesystem::remove(where, error) && !error;
}

bool RenameUtf8File(const char* from, const char* to) {
  std::filesystem::path source;
  std::filesystem::path target;
  std::error_code error;
  if (!Utf8Path(from, &source) || !Utf8Path(to, &target)) return false;
  std::filesystem::rename(source, target, error);
  return !error;
}
