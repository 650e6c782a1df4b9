// The recorder the reply handlers see: each call goes to the trends and the
// session record, and to the event journal (mode, failure and mains changes,
// the session's end).
#pragma once
#include "journal/event_journal.h"
#include "records/measurement_recorder.h"

class JournalingRecorder final : public MeasurementRecorder {
 public:
  JournalingRecorder(MeasurementRecorder& recorder, EventJournal& journal)
      : recorder_(&recorder), journal_(&journal) {}
  void SetRecorder(MeasurementRecorder& recorder) { recorder_ = &recorder; }
  void SetJournal(EventJournal& journal) { journal_ = &journal; }

  void SessionOpened() override { recorder_->SessionOpened(); }
  void Measured(const Measurements& values) override {
    recorder_->Measured(values);
    journal_->Measured(values);
  }
  void PowerStatusRead(std::uint8_t input) override {
    recorder_->PowerStatusRead(input);
    journal_->PowerStatusRead(input);
  }
  // The end of a session, noticed where the record notices it.
  const char* Tick(bool sessionOpen) override {
    journal_->Tick(sessionOpen);
    return recorder_->Tick(sessionOpen);
  }

 private:
  MeasurementRecorder* recorder_;
  EventJournal* journal_;
};
