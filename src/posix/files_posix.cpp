// Opening and cutting files on POSIX: a UTF-8 path is the system's own bytes.
#include <unistd.h>

#include "files/utf8_file.h"

std::FILE* OpenUtf8File(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
  return std::fopen(path, mode);
}

bool TruncateOpenFile(std::FILE* file, std::uint64_t size) {
  return file != nullptr && ::ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
