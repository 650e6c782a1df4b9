/*
 * Keeps the latest samples in a fixed ring and hands out copies for reading. TrendStore guards the
 * ring, its counters and the pending gap with one lock, so Append, Prepend, MarkGap and the
 * copying may come from different threads. CopyTo fills a TrendSnapshot, then indexes its runs,
 * stretches in which time does not step back, so that Nearest can search them by halves. A
 * snapshot has no lock of its own.
 */
#include "records/trend_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

TrendSample SampleOf(std::int64_t timeMs, const Measurements& measured, int mains) {
  TrendSample sample;
  sample.timeMs = timeMs;
  sample.values[static_cast<int>(TrendValue::P1)] = measured.p1;
  sample.values[static_cast<int>(TrendValue::P2)] = measured.p2;
  sample.values[static_cast<int>(TrendValue::Flow)] = measured.flow;
  sample.values[static_cast<int>(TrendValue::Temperature)] = measured.temperature;
  sample.values[static_cast<int>(TrendValue::Svrl)] = static_cast<float>(measured.svrlActual);
  sample.mode = measured.mode;
  sample.failureCode = measured.failureCode;
  sample.valveBits = measured.valveBits;
  // Any negative input means not read and is stored as -1; otherwise just the lowest bit counts,
  // so 3 is stored as 1.
  sample.mains = static_cast<std::int8_t>(mains < 0 ? -1 : (mains & 1));
  sample.stepPercent = measured.stepPercent;
  sample.gapBefore = false;
  return sample;
}

TrendSnapshot::TrendSnapshot(std::vector<TrendSample>&& samples)
    : samples_(std::move(samples)), count_(samples_.size()) {
  // The vector's size serves as the room for later copies, so it is kept at one or more; count_
  // stays 0 and tells how many entries are valid.
  if (samples_.empty()) samples_.resize(1);
  if (count_ > 0) samples_[0].gapBefore = true;
  IndexRuns();
}

void TrendSnapshot::IndexRuns() {
  runCount_ = 0;
  for (std::size_t i = 1; i <= count_; ++i) {
    // A run ends where the next time is smaller or the samples end: times 10, 20, 15, 30 give the
    // ends 2 and 4. Equal times stay in one run.
    if (i < count_ && samples_[i].timeMs >= samples_[i - 1].timeMs) continue;
    if (runCount_ == kMaxRuns) {
      // One above kMaxRuns marks the index as incomplete, and Nearest then looks at every sample
      // instead.
      runCount_ = kMaxRuns + 1;
      return;
    }
    runEnds_[runCount_++] = i;
  }
}

bool TrendSnapshot::Extent(std::int64_t* firstMs, std::int64_t* lastMs) const {
  if (count_ == 0) return false;
  std::int64_t first = samples_[0].timeMs;
  std::int64_t last = first;
  // Both ends need the full scan, since the first and last samples need not hold the least and
  // greatest times.
  for (std::size_t i = 1; i < count_; ++i) {
    first = std::min(first, samples_[i].timeMs);
    last = std::max(last, samples_[i].timeMs);
  }
  *firstMs = first;
  *lastMs = last;
  return true;
}

namespace {

std::int64_t Distance(std::int64_t a, std::int64_t b) {
  return a < b ? b - a : a - b;
}

}  // namespace

// The first of the samples nearest `timeMs` in [begin, end), in time order.
long TrendSnapshot::NearestInRun(std::size_t begin, std::size_t end, std::int64_t timeMs) const {
  const auto byTime = [](const TrendSample& s, std::int64_t t) { return s.timeMs < t; };
  const TrendSample* first = samples_.data() + begin;
  const TrendSample* last = samples_.data() + end;
  // The binary search needs the range to be one run, and not empty. It finds the first sample at
  // or after timeMs.
  const TrendSample* after = std::lower_bound(first, last, timeMs, byTime);
  if (after == first) return static_cast<long>(begin);
  // The sample before `after`, taken at the first of its equals: on a tie it
  // comes first in the run.
  const TrendSample* before = std::lower_bound(first, after, (after - 1)->timeMs, byTime);
  // A tie goes to the earlier sample: for times 10, 10, 20 and timeMs 15 both distances are 5, and
  // the first 10 is returned.
  if (after == last || Distance(before->timeMs, timeMs) <= Distance(after->timeMs, timeMs)) {
    return static_cast<long>(before - samples_.data());
  }
  return static_cast<long>(after - samples_.data());
}

long TrendSnapshot::Nearest(std::int64_t timeMs, std::int64_t withinMs) const {
  long best = -1;
  // One more than the limit, with the strict comparison below, lets a sample exactly withinMs away
  // count and leaves -1 when none is near enough. It also keeps the first of equally near samples,
  // so both search paths agree.
  std::int64_t bestDistance = withinMs + 1;
  const auto consider = [&](std::size_t i) {
    const std::int64_t distance = Distance(samples_[i].timeMs, timeMs);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<long>(i);
    }
  };
  if (runCount_ > kMaxRuns) {
    for (std::size_t i = 0; i < count_; ++i) consider(i);
    return best;
  }
  std::size_t begin = 0;
  for (std::size_t r = 0; r < runCount_; ++r) {
    consider(static_cast<std::size_t>(NearestInRun(begin, runEnds_[r], timeMs)));
    begin = runEnds_[r];
  }
  return best;
}

// At least one slot, as the index arithmetic takes remainders by ring_.size().
TrendStore::TrendStore(std::size_t capacity) : ring_(capacity > 0 ? capacity : 1) {}

void TrendStore::Append(TrendSample sample) {
  std::lock_guard<std::mutex> guard(lock_);
  if (count_ > 0) {
    // next_ is the slot to be written, so the newest sample is one behind it; adding the size
    // first keeps the unsigned subtraction from wrapping at 0.
    const TrendSample& last = ring_[(next_ + ring_.size() - 1) % ring_.size()];
    const std::int64_t step = sample.timeMs - last.timeMs;
    if (step < 0 || step > kLongestJoinMs) sample.gapBefore = true;
  }
  if (gapPending_) sample.gapBefore = true;
  // A pending gap is spent on one sample, however many times MarkGap was called before it.
  gapPending_ = false;
  ring_[next_] = sample;
  next_ = (next_ + 1) % ring_.size();
  // Once the ring is full the count stands still and each new sample replaces the oldest.
  if (count_ < ring_.size()) ++count_;
  version_.fetch_add(1, std::memory_order_release);
}

void TrendStore::Prepend(const std::vector<TrendSample>& older) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::size_t room = ring_.size() - count_;
  // Only free slots are filled, so no present sample is lost, and the newest of the older ones are
  // chosen: with 5 slots, 3 in use and 4 offered, the last 2 are taken.
  const std::size_t taken = std::min(room, older.size());
  if (taken == 0) return;
  std::vector<TrendSample> samples;
  samples.reserve(count_ + taken);
  samples.insert(samples.end(), older.end() - static_cast<std::ptrdiff_t>(taken), older.end());
  const std::size_t first = (next_ + ring_.size() - count_) % ring_.size();
  for (std::size_t i = 0; i < count_; ++i) samples.push_back(ring_[(first + i) % ring_.size()]);
  samples[0].gapBefore = true;
  // This is the first sample held before the call; the line must not join it to the older ones now
  // in front.
  if (count_ > 0) samples[taken].gapBefore = true;
  std::copy(samples.begin(), samples.end(), ring_.begin());
  count_ = samples.size();
  // A full ring gives 0, the slot of the oldest sample, which is the next to be replaced.
  next_ = count_ % ring_.size();
  version_.fetch_add(1, std::memory_order_release);
}

void TrendStore::MarkGap() {
  std::lock_guard<std::mutex> guard(lock_);
  // version_ is not raised, as no stored sample changes until the next Append.
  gapPending_ = true;
}

void TrendStore::CopyTo(TrendSnapshot& into) const {
  CopySamplesTo(into);
  // Indexing works on the copy alone and so runs after the lock is released, without holding up
  // Append.
  into.IndexRuns();
}

void TrendStore::CopySamplesTo(TrendSnapshot& into) const {
  std::lock_guard<std::mutex> guard(lock_);
  const std::size_t room = into.samples_.size();
  const std::size_t count = std::min(count_, room);
  // The oldest `count` of the newest samples, in two pieces around the end.
  const std::size_t first = (next_ + ring_.size() - count) % ring_.size();
  // With 5 slots, next_ at 1 and 3 samples to copy, first is 3: two come from slots 3 and 4, the
  // remaining one from slot 0.
  const std::size_t head = std::min(count, ring_.size() - first);
  // The raw copy requires TrendSample to stay trivially copyable.
  std::memcpy(into.samples_.data(), ring_.data() + first, head * sizeof(TrendSample));
  std::memcpy(into.samples_.data() + head, ring_.data(), (count - head) * sizeof(TrendSample));
  into.count_ = count;
  // The oldest sample of the copy has no predecessor in it.
  if (count > 0) into.samples_[0].gapBefore = true;
}
