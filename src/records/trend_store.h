// The samples of the trends: one per measurement reply, the last eight hours
// in a ring allocated once. The poll thread appends; the interface thread
// copies the ring under a short lock and draws from its copy, so a repaint
// never holds the poll thread for longer than one copy of the ring.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/measurement_replies.h"

// The values drawn, in the order of TrendSample::values.
enum class TrendValue : std::uint8_t { P1, P2, Flow, Temperature, Svrl };
constexpr int kTrendValueCount = 5;

struct TrendSample {
  std::int64_t timeMs = 0;              // wall clock, ms since 1970 UTC
  float values[kTrendValueCount] = {};  // NaN or infinite: no value
  std::uint8_t mode = 0;
  std::uint8_t failureCode = 0;
  std::uint8_t valveBits = 0;
  // The mains input of the last power-status reply: 1 lost, 0 present, -1
  // not read yet in the session.
  std::int8_t mains = -1;
  // The step-control percentage; -1 where it is not known (a record).
  std::int16_t stepPercent = -1;
  // The line does not join this sample to the one before: the session
  // began or was interrupted, or no reply came for too long.
  bool gapBefore = true;

  float Value(TrendValue value) const { return values[static_cast<int>(value)]; }
};

// `mains`: the power-status input byte read last in the session, -1 before the first.
TrendSample SampleOf(std::int64_t timeMs, const Measurements& measured, int mains = -1);

// 8 h at one reply every 2 s.
constexpr std::size_t kTrendCapacity = 14400;
// Samples further apart than this are not joined: the poll runs every
// 2.05 s, so a longer silence means replies were missed.
constexpr std::int64_t kLongestJoinMs = 7000;

// The samples oldest first, as copied from the store.
class TrendSnapshot {
 public:
  explicit TrendSnapshot(std::size_t capacity = kTrendCapacity) : samples_(capacity) {}
  // The samples themselves (a record read back), in their order.
  explicit TrendSnapshot(std::vector<TrendSample>&& samples);
  std::size_t Count() const { return count_; }
  const TrendSample& At(std::size_t index) const { return samples_[index]; }
  const TrendSample* Data() const { return samples_.data(); }
  // Index of the sample nearest to `timeMs` within `withinMs`, or -1; of
  // equally near samples, the first. A binary search in each run of samples
  // in time order (a clock set back starts another run); samples in no order
  // to speak of are scanned.
  long Nearest(std::int64_t timeMs, std::int64_t withinMs) const;
  // The earliest and the latest time of the samples, whatever their order
  // (a clock set back); false when there are none.
  bool Extent(std::int64_t* firstMs, std::int64_t* lastMs) const;

 private:
  friend class TrendStore;
  // Finds the runs of samples in time order, after the samples changed.
  void IndexRuns();
  long NearestInRun(std::size_t begin, std::size_t end, std::int64_t timeMs) const;
  std::vector<TrendSample> samples_;
  std::size_t count_ = 0;
  // Where each run in time order ends; more runs than kMaxRuns: none kept,
  // and Nearest scans.
  static constexpr std::size_t kMaxRuns = 256;
  std::size_t runEnds_[kMaxRuns] = {};
  std::size_t runCount_ = 0;
};

class TrendStore {
 public:
  explicit TrendStore(std::size_t capacity = kTrendCapacity);
  TrendStore(const TrendStore&) = delete;
  TrendStore& operator=(const TrendStore&) = delete;

  // Poll thread: one sample; the oldest goes when the ring is full. A time
  // earlier than the last sample's, or later by more than kLongestJoinMs,
  // starts a new line.
  void Append(TrendSample sample);
  // Samples older than those in the store (earlier sessions read back),
  // oldest first, put before them: as many of the newest as there is room
  // for beside the samples already in; the first sample after them starts
  // a new line.
  void Prepend(const std::vector<TrendSample>& older);
  // Any thread: the next sample starts a new line (session opened or ended).
  void MarkGap();
  // Samples appended so far; a painter compares it to see whether to repaint.
  std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }
  // Copies the samples oldest first; `into` must have the store's capacity.
  void CopyTo(TrendSnapshot& into) const;
  std::size_t Capacity() const { return ring_.size(); }

 private:
  // The copy under the lock; CopyTo indexes it after.
  void CopySamplesTo(TrendSnapshot& into) const;
  mutable std::mutex lock_;
  std::vector<TrendSample> ring_;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  bool gapPending_ = true;
  std::atomic<std::uint64_t> version_{0};
};
