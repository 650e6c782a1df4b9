// The tone seam for tests: records every tone asked for, in order.
#pragma once
#include <mutex>
#include <utility>
#include <vector>

#include "panels/tone.h"

class RecordingTone final : public Tone {
 public:
  void Sound(unsigned frequencyHz, unsigned durationMs) override {
    std::lock_guard<std::mutex> guard(mutex_);
    tones_.emplace_back(frequencyHz, durationMs);
  }
  // (frequency in Hz, duration in ms) per tone.
  std::vector<std::pair<unsigned, unsigned>> Tones() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return tones_;
  }
  int Count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(tones_.size());
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<unsigned, unsigned>> tones_;
};
