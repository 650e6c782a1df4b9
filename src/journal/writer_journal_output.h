// The journal's events to the record writer, for the daily file.
#pragma once
#include "journal/event_journal.h"
#include "records/record_writer.h"

class WriterJournalOutput final : public JournalOutput {
 public:
  explicit WriterJournalOutput(RecordWriter& writer) : writer_(writer) {}
  void Post(const JournalEvent& event) override {
    RecordItem item;
    item.kind = RecordItem::Kind::Journal;
    item.journal = event;
    writer_.Post(item);
  }

 private:
  RecordWriter& writer_;
};
