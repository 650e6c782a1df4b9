#include "fakes/captured_line_log.h"

namespace {

// "2026-12-18 09:05:07.042 " in front of every line.
constexpr std::size_t kStampLength = 24;

}  // namespace

CapturedLineLog::CapturedLineLog() : writer_(recordFile_), log_("orb.log", clock_, writer_, file_) {
  // Nothing is recorded here: the folder is only the writer's start.
  writer_.Start("/nonexistent-orb-records");
}

CapturedLineLog::~CapturedLineLog() {
  writer_.Stop();
}

std::vector<std::string> CapturedLineLog::Lines() {
  writer_.Drain();
  std::vector<std::string> lines;
  for (std::string line : file_.Lines()) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line.size() > kStampLength ? line.substr(kStampLength) : line);
  }
  return lines;
}
