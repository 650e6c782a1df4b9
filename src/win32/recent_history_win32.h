// The live trends at start: the session records written in the last eight
// hours, read on a thread of their own and put before the live samples, so
// that a shift spread over several sessions and restarts reads as one (each
// earlier session begins a new line, with its mark).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/trend_store.h"

class RecentHistoryLoader {
 public:
  explicit RecentHistoryLoader(TrendStore& store) : store_(store) {}
  RecentHistoryLoader(const RecentHistoryLoader&) = delete;
  RecentHistoryLoader& operator=(const RecentHistoryLoader&) = delete;
  ~RecentHistoryLoader();

  // Lists the records of `folder` (UTF-8) written within the ring's span
  // before `nowMs` here, then reads their rows of that span on a thread.
  void Start(const std::string& folder, std::int64_t nowMs);
  // Asks the reading to stop and waits up to `waitMs` for it; true when it
  // has ended (or never ran).
  bool Stop(DWORD waitMs);

 private:
  static DWORD WINAPI ThreadMain(void* self);

  TrendStore& store_;
  std::vector<std::string> files_;
  std::int64_t fromMs_ = 0;
  std::int64_t toMs_ = 0;
  ReadProgress progress_;
  HANDLE thread_ = nullptr;
};
