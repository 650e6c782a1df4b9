// The recorder of the program: each measurement becomes a sample of the
// trends and a row of the session's record.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "link/clock.h"
#include "records/measurement_recorder.h"
#include "records/record_writer.h"
#include "records/trend_store.h"
#include "records/wall_time.h"

class TrendRecorder final : public MeasurementRecorder {
 public:
  TrendRecorder(Clock& clock, TrendStore& store, RecordWriter& writer)
      : clock_(clock), store_(store), writer_(writer) {}

  void SessionOpened() override;
  void SessionSite(const char* site) override;
  void Measured(const Measurements& values) override;
  void PowerStatusRead(std::uint8_t input) override;
  const char* Tick(bool sessionOpen) override;

 private:
  Clock& clock_;
  TrendStore& store_;
  RecordWriter& writer_;
  std::atomic<std::uint32_t> session_{0};
  std::atomic<int> mains_{-1};
  std::mutex siteLock_;
  char site_[kRecordSiteCapacity] = {};
  // Interface thread: the session seen open at the last tick, 0 for none.
  std::uint32_t sessionSeenOpen_ = 0;
};
