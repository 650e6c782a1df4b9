// The channel's steps run on the poll thread, except Hand, Watch and IsOpen.
#include "hayes/hayes_channel.h"

#include <cstring>

void HayesDataChannel::Hand() {
  std::lock_guard<std::mutex> guard(step_);
  carrierLost_.store(false);
  carrierSeen_.store(false);
  matched_ = 0;
  exchange_ = false;
  timeouts_ = kHayesCommandTimeouts;  // the port's, until the link sets its own
  lastWrite_.store(clock_.SteadyMs());
  open_.store(true);
}

DeviceOutcome HayesDataChannel::ApplyTimeouts(const LinkTimeouts& timeouts) {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return DeviceOutcome::TimeoutsRefused;
  timeouts_ = timeouts;
  return port_.ApplyTimeouts(timeouts);
}

void HayesDataChannel::DrainLocked() {
  if (port_.ApplyTimeouts(kHayesCommandTimeouts) != DeviceOutcome::Ok) return;
  std::uint8_t waiting[64];
  std::uint32_t got = 0;
  for (int chunk = 0; chunk < 8 && port_.Read(waiting, sizeof waiting, &got) && got > 0; ++chunk) {
    Scan(waiting, got);
  }
  port_.ApplyTimeouts(timeouts_);
}

void HayesDataChannel::FlushAndPurge() {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return;
  exchange_ = false;
  DrainLocked();
  port_.FlushAndPurge();
  CheckCarrier();
}

bool HayesDataChannel::Write(const std::uint8_t* bytes, std::uint32_t count) {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return false;
  // From now on the bytes that come are the reply: the watch leaves them.
  exchange_ = true;
  exchangeSince_ = clock_.SteadyMs();
  const bool written = port_.Write(bytes, count);
  lastWrite_.store(clock_.SteadyMs());
  return written;
}

bool HayesDataChannel::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  std::lock_guard<std::mutex> guard(step_);
  if (got != nullptr) *got = 0;
  if (!open_.load()) return false;
  const bool ok = port_.Read(buffer, count, got);
  exchange_ = false;
  if (got != nullptr) Scan(buffer, *got);
  CheckCarrier();
  return ok;
}

void HayesDataChannel::Watch() {
  if (!open_.load()) return;
  CheckCarrier();
  std::unique_lock<std::mutex> lock(step_, std::try_to_lock);
  if (!lock.owns_lock() || !open_.load()) return;  // a step of the link is under way
  if (exchange_ && clock_.SteadyMs() - exchangeSince_ < times_.exchangeLimit) return;
  exchange_ = false;
  DrainLocked();
}

void HayesDataChannel::CheckCarrier() {
  const int carrier = port_.CarrierDetect();
  if (carrier == 1) carrierSeen_.store(true);
  if (carrier == 0 && carrierSeen_.load()) carrierLost_.store(true);
}

void HayesDataChannel::AbortPending() {
  port_.AbortPending();  // without the lock: it ends the step that holds it
}

void HayesDataChannel::Scan(const std::uint8_t* bytes, std::uint32_t count) {
  const char* word = dialect_.noCarrierWord;
  const std::size_t length = std::strlen(word);
  for (std::uint32_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == word[matched_]) {
      if (++matched_ == length) {
        carrierLost_.store(true);
        matched_ = 0;
      }
    } else {
      matched_ = c == word[0] ? 1 : 0;
    }
  }
}
