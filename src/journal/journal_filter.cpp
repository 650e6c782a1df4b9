/*
 * Sorts each journal kind into one window group, so a filter other than All shows an event only
 * when its kind's group equals that filter; a kind that no case names falls to All and appears
 * only unfiltered.
 */
#include "journal/journal_filter.h"

namespace {

JournalFilter GroupOf(JournalKind kind) {
  switch (kind) {
    case JournalKind::Failure:
    case JournalKind::Mains:
    case JournalKind::Mode:
    case JournalKind::Alarm:
    case JournalKind::AlarmGone:
    case JournalKind::Acknowledged:
      return JournalFilter::FailuresAndMains;
    case JournalKind::Command:
    case JournalKind::Confirmed:
    case JournalKind::Unconfirmed:
    case JournalKind::ReadBack:
      return JournalFilter::CommandsAndEchoes;
    case JournalKind::Link:
    case JournalKind::Session:
    case JournalKind::Program:
      return JournalFilter::LinkAndSession;
  }
  return JournalFilter::All;
}

}  // namespace

bool FilterShows(JournalFilter filter, JournalKind kind) {
  return filter == JournalFilter::All || GroupOf(kind) == filter;
}
