// How a step of the files the writer thread keeps ended: the session record
// and the line log. One vocabulary for both, so that the status bar and the
// line log can say which step failed.
#pragma once
#include <atomic>
#include <cstdint>

enum class FileOutcome : std::uint8_t {
  Ok,
  OpenFailed,    // the file (or its folder) could not be opened or made
  WriteFailed,   // a line could not be written whole and flushed
  RotateFailed,  // the file could not be replaced by a new one at its bound
  PathTooLong,   // the path does not fit the platform's: refused, never cut
};

// "ok", "open failed", "write failed", "rotate failed", "path too long".
const char* FileOutcomeName(FileOutcome outcome);

// A failure handed from the writer thread to the interface thread, which
// takes it once at its next PeekTimer tick. A later failure before that tick
// replaces an earlier one: the status bar shows one text at a time.
class FileOutcomeReport {
 public:
  void Report(FileOutcome outcome) {
    if (outcome != FileOutcome::Ok) pending_.store(outcome);
  }
  // The failure reported since the last call, else Ok.
  FileOutcome Take() { return pending_.exchange(FileOutcome::Ok); }

 private:
  std::atomic<FileOutcome> pending_{FileOutcome::Ok};
};
