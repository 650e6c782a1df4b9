/*
 * Gives each log its own temporary folder, strips the stamps when reading back, and removes file
 * and folder at the end.
 */
#include "fakes/line_log_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

std::string NewLogPath() {
  // mkdtemp writes the name into this array, so it cannot be a literal.
  char pattern[] = "/tmp/orb-log-file-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  return dir != nullptr ? std::string(dir) + "/orb.log" : std::string();
}

// "2026-12-18 09:05:07.042 " in front of every line.
constexpr std::size_t kStampLength = 24;

}  // namespace

LineLogFile::LineLogFile() : path_(NewLogPath()), log_(path_.c_str(), clock_) {}

LineLogFile::~LineLogFile() {
  std::remove(path_.c_str());
  const std::size_t slash = path_.rfind('/');
  // rmdir takes only an empty folder, so the file goes first.
  if (slash != std::string::npos) ::rmdir(path_.substr(0, slash).c_str());
}

std::vector<std::string> LineLogFile::Lines() const {
  std::vector<std::string> lines;
  std::ifstream file(path_);
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line.size() > kStampLength ? line.substr(kStampLength) : line);
  }
  return lines;
}
