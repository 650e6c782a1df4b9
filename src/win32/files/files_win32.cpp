// Opening and cutting files on Windows: a UTF-8 path goes to the system in
// UTF-16, so that a name may hold any character. Part of the core library
// of the Windows build, beside the portable file helpers it completes.
#include <io.h>

#include <cwchar>

#include "files/utf8_file.h"

std::FILE* OpenUtf8File(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
  std::filesystem::path where;
  if (!Utf8Path(path, &where)) return nullptr;
  wchar_t wideMode[8] = {};
  for (std::size_t i = 0; i + 1 < sizeof wideMode / sizeof wideMode[0] && mode[i] != '\0'; ++i) {
    wideMode[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
  }
  return _wfopen(where.c_str(), wideMode);
}

bool TruncateOpenFile(std::FILE* file, std::uint64_t size) {
  return file != nullptr && _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
}
