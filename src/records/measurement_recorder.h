// What the reply handlers and the terminal tell the trends and the session
// record: the sessions, and each measurement and power-status reply.
#pragma once
#include <cstdint>

#include "link/measurement_replies.h"

class MeasurementRecorder {
 public:
  virtual ~MeasurementRecorder() = default;
  // Poll thread: a RemoteConnect was answered; a new session (and record) begins.
  virtual void SessionOpened() = 0;
  // Interface thread: the site whose session opens next (a text of the
  // program; empty for none), whose name its record's file then carries.
  virtual void SessionSite(const char* /*site*/) {}
  // Poll thread: a decoded ReadMeasurements reply.
  virtual void Measured(const Measurements& values) = 0;
  // Poll thread: a decoded ReadPowerStatus reply (the whole input byte).
  virtual void PowerStatusRead(std::uint8_t input) = 0;
  // Interface thread, every PeekTimer tick, with RemConnEvent: notices the
  // end of a session however it ended. Gives a text for the status bar once
  // when a record or the journal could not be written, else null.
  virtual const char* Tick(bool sessionOpen) = 0;
};

// Records nothing: the terminal's recorder until the program gives one.
class NoMeasurementRecorder final : public MeasurementRecorder {
 public:
  void SessionOpened() override {}
  void Measured(const Measurements&) override {}
  void PowerStatusRead(std::uint8_t) override {}
  const char* Tick(bool) override { return nullptr; }
};
