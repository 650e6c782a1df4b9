// The journal's events to the record writer, for the daily file: the
// writer keeps the daily file as its entry file and writes each event there
// on its own thread.
#pragma once
#include <memory>

#include "journal/event_journal.h"
#include "journal/journal_file.h"
#include "records/record_writer.h"

class WriterJournalOutput final : public JournalOutput {
 public:
  // Before the writer starts.
  explicit WriterJournalOutput(RecordWriter& writer) : writer_(writer) {
    writer_.KeepEntryFile(std::make_unique<JournalDailyFile>());
  }
  void Post(const JournalEvent& event) override {
    RecordItem item;
    item.kind = RecordItem::Kind::Entry;
    item.entry = JournalEntryOf(event);
    writer_.Post(item);
  }

 private:
  RecordWriter& writer_;
};
