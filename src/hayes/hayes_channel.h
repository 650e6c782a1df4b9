#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "hayes/hayes_dialect.h"
#include "hayes/hayes_times.h"
#include "link/clock.h"
#include "link/serial_device.h"

// The data channel of a connected modem call: the modem's port as the link
// uses it. Closing it gives the port back to the modem layer. It watches for the
// carrier drop: the modem's "NO CARRIER" in the bytes read, and the DCD line
// (a port that never showed the carrier on tells nothing). The link's steps
// and the layer's watch take turns on the port under a lock of their own;
// the watch never waits for it and never reads while a request's frame is
// written and its reply not yet read.
class HayesDataChannel final : public SerialDevice {
 public:
  HayesDataChannel(SerialDevice& port, Clock& clock, const HayesTimes& times,
                   const HayesDialect& dialect)
      : port_(port), clock_(clock), times_(times), dialect_(dialect) {}
  // Handed to the link for a connected call.
  void Hand();
  bool CarrierLost() const { return carrierLost_.load(); }
  bool CarrierSeen() const { return carrierSeen_.load(); }
  // Interface thread, each tick while the call is up: DCD, and what the
  // modem has sent if no step or request is under way.
  void Watch();
  // When the link last wrote to the modem.
  std::uint32_t LastWriteMs() const { return lastWrite_.load(); }

  // Handed over by the modem layer, never opened by name.
  DeviceOutcome Open(const char*) override { return DeviceOutcome::Missing; }
  // The line settings belong to the modem's port; a data channel keeps them.
  DeviceOutcome ApplyLineSettings() override {
    return open_.load() ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
  }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) override;
  // Reads what is waiting first, so that a "NO CARRIER" is seen, not purged.
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  // The link's step that an abort ended is over: the port serves the next.
  void ClearAbort() override { port_.ClearAbort(); }
  // Gives the port back to the modem layer, which hangs up on it: an abort
  // that ended the link's last step does not outlive the channel.
  void Close() override {
    open_.store(false);
    port_.ClearAbort();
  }
  bool IsOpen() const override { return open_.load(); }
  int CarrierDetect() override { return port_.CarrierDetect(); }

 private:
  // With step_ held: reads what is waiting without waiting for more.
  void DrainLocked();
  void Scan(const std::uint8_t* bytes, std::uint32_t count);
  void CheckCarrier();

  SerialDevice& port_;
  Clock& clock_;
  const HayesTimes& times_;
  const HayesDialect& dialect_;
  std::mutex step_;  // one step on the port at a time: the link's or the watch's
  std::atomic<bool> open_{false};
  std::atomic<bool> carrierLost_{false};
  std::atomic<bool> carrierSeen_{false};
  std::atomic<std::uint32_t> lastWrite_{0};
  LinkTimeouts timeouts_;    // under step_
  std::size_t matched_ = 0;  // under step_
  bool exchange_ = false;    // under step_: a frame written, its reply not yet read
  std::uint32_t exchangeSince_ = 0;
};
