// The recorder the reply handlers see: each call goes to the trends and the
// session record, and to the event journal (mode, failure and mains changes
// of the session a reply belongs to, the session's end).
#pragma once
#include "journal/event_journal.h"
#include "records/measurement_recorder.h"

class JournalingRecorder final {
 public:
  JournalingRecorder(MeasurementRecorder& recorder, EventJournal& journal)
      : recorder_(&recorder), journal_(&journal) {}
  void SetRecorder(MeasurementRecorder& recorder) { recorder_ = &recorder; }
  void SetJournal(EventJournal& journal) { journal_ = &journal; }

  void SessionOpened() { recorder_->SessionOpened(); }
  void SessionSite(const char* site) { recorder_->SessionSite(site); }
  // A reply of the session `session` (its request's).
  void Measured(const Measurements& values, std::uint32_t session) {
    recorder_->Measured(values);
    journal_->Measured(values, session);
  }
  void PowerStatusRead(std::uint8_t input, std::uint32_t session) {
    recorder_->PowerStatusRead(input);
    journal_->PowerStatusRead(input, session);
  }
  // The end of a session, noticed where the record notices it.
  const char* Tick(bool sessionOpen) {
    journal_->Tick(sessionOpen);
    return recorder_->Tick(sessionOpen);
  }

 private:
  MeasurementRecorder* recorder_;
  EventJournal* journal_;
};
