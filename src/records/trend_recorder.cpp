/*
 * Passes each measurement both to the trend store and, as a posted item, to the record writer,
 * under a session number that ties rows to their record. SessionOpened starts a number and posts
 * Begin, Measured posts rows, and Tick posts End once it sees the session closed.
 */
#include "records/trend_recorder.h"

#include <cstdio>

void TrendRecorder::SessionOpened() {
  // fetch_add returns the old value, so numbering starts at 1 and 0 stays free to mean no session
  // in sessionSeenOpen_.
  const std::uint32_t session = session_.fetch_add(1) + 1;
  // The last session's mains state must not show in the new one before it is read again.
  mains_.store(-1);
  store_.MarkGap();
  RecordItem item;
  item.kind = RecordItem::Kind::Begin;
  item.session = session;
  item.row.time = clock_.Now();
  {
    std::lock_guard<std::mutex> hold(siteLock_);
    std::snprintf(item.site, sizeof item.site, "%s", site_);
  }
  writer_.Post(item);
}

void TrendRecorder::SessionSite(const char* site) {
  std::lock_guard<std::mutex> hold(siteLock_);
  std::snprintf(site_, sizeof site_, "%s", site == nullptr ? "" : site);
}

void TrendRecorder::Measured(const Measurements& values) {
  RecordItem item;
  item.kind = RecordItem::Kind::Row;
  item.session = session_.load();
  item.row.time = clock_.Now();
  item.row.values = values;
  item.row.mains = mains_.load();
  store_.Append(SampleOf(item.row.time.unixMs, values, item.row.mains));
  writer_.Post(item);
}

void TrendRecorder::PowerStatusRead(std::uint8_t input) {
  mains_.store(input);
}

const char* TrendRecorder::Tick(bool sessionOpen) {
  if (sessionOpen) {
    sessionSeenOpen_ = session_.load();
  } else if (sessionSeenOpen_ != 0) {
    // The session ended (button, teardown, a lost call): the line breaks
    // and its record is closed. A session opened since keeps its record.
    store_.MarkGap();
    RecordItem item;
    item.kind = RecordItem::Kind::End;
    item.session = sessionSeenOpen_;
    writer_.Post(item);
    sessionSeenOpen_ = 0;
  }
  // A record message goes first; the journal outcome is then left untaken for a later tick.
  if (const char* text = RecordStatusText(writer_.TakeRecordOutcome())) return text;
  return JournalStatusText(writer_.TakeJournalOutcome());
}
