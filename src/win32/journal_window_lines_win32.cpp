// The journal window's lines: the live journal's events as they come, or a
// day's file chosen by the operator, each kept with its columns apart and
// shown in the list when the filter takes its kind.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "records/wall_time.h"
#include "screen/texts.h"
#include "win32/file_dialogs_win32.h"
#include "win32/journal_window_win32.h"
#include "win32/wide_text.h"

namespace {

// The list keeps at most this many lines; the oldest go first.
constexpr std::size_t kListLineLimit = 20000;

// "18.12.2026 19:20:01"
std::wstring TimeText(WallTime time) {
  char stamp[32];
  if (FormatDateAndTime(time, true, stamp, sizeof stamp) == 0) stamp[0] = '\0';
  return WideFromCp1251(stamp);
}

// The line as the list holds it, and as a copy gives it: tab-separated.
std::wstring ListText(const std::wstring& time, const std::wstring& kind,
                      const std::wstring& text) {
  return time + L'\t' + kind + L'\t' + text;
}

}  // namespace

bool JournalWindow::Shows(const Line& line) const {
  return FilterShows(filter_, line.kind);
}

JournalWindow::Line JournalWindow::LineOf(const JournalEvent& event) {
  const int kind = static_cast<int>(event.kind);
  const char* label = kind >= 0 && kind < kJournalKindCount ? texts::kJournalKindLabels[kind] : "";
  // A round's line names its site first.
  std::wstring text = WideFromCp1251(event.text);
  if (event.site[0] != '\0') text = WideFromCp1251(event.site) + L": " + text;
  return Line{event.kind, TimeText(event.time), WideFromCp1251(label), text};
}

void JournalWindow::AddLine(const JournalEvent& event) {
  Line line = LineOf(event);
  MeasureLine(line);
  lines_.push_back(std::move(line));
  const Line& added = lines_.back();
  if (!Shows(added)) return;
  shown_.push_back(firstLine_ + lines_.size() - 1);
  SendMessageW(list_, LB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(ListText(added.time, added.kindLabel, added.text).c_str()));
}

// The oldest lines beyond the limit leave the store and the list.
void JournalWindow::DropOldestLines() {
  while (lines_.size() > kListLineLimit) {
    lines_.pop_front();
    ++firstLine_;
    if (!shown_.empty() && shown_.front() < firstLine_) {
      shown_.pop_front();
      SendMessageW(list_, LB_DELETESTRING, 0, 0);
    }
  }
}

void JournalWindow::TakeNewEvents() {
  if (list_ == nullptr || !live_) return;
  std::vector<JournalEvent> events;
  seen_ = journal_.CopySince(seen_, &events);
  if (events.empty()) return;
  const int countBefore = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  // Follows the new events only while the end of the list is in view.
  RECT client;
  GetClientRect(list_, &client);
  const int perPage = itemHeight_ > 0 ? client.bottom / itemHeight_ : 1;
  const int top = static_cast<int>(SendMessageW(list_, LB_GETTOPINDEX, 0, 0));
  const bool atEnd = top + perPage >= countBefore;
  const int widestBefore[kColumnCount] = {widest_[0], widest_[1], widest_[2]};
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  for (const JournalEvent& event : events) AddLine(event);
  DropOldestLines();
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  if (atEnd) {
    SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(count > perPage ? count - perPage : 0),
                 0);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  // The columns move only when a new line is wider than any before.
  if (!std::equal(widestBefore, widestBefore + kColumnCount, widest_)) Layout();
  InvalidateRect(list_, nullptr, TRUE);
}

// The list anew from the lines kept, under the filter; its end in view.
void JournalWindow::RebuildList() {
  if (list_ == nullptr) return;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  shown_.clear();
  if (live_) {
    lines_.clear();
    firstLine_ = 0;
    seen_ = 0;
    MeasureAllLines();
    std::vector<JournalEvent> events;
    seen_ = journal_.CopySince(0, &events);
    for (const JournalEvent& event : events) AddLine(event);
    DropOldestLines();
  } else {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (!Shows(line)) continue;
      shown_.push_back(firstLine_ + i);
      SendMessageW(
          list_, LB_ADDSTRING, 0,
          reinterpret_cast<LPARAM>(ListText(line.time, line.kindLabel, line.text).c_str()));
    }
  }
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  if (count > 0) {
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(count - 1), FALSE);
    SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  Layout();
  InvalidateRect(list_, nullptr, TRUE);
}

void JournalWindow::ShowToday() {
  live_ = true;
  SetWindowTextW(window_, WideFromCp1251(texts::kJournalWindowTitle).c_str());
  EnableWindow(todayButton_, FALSE);
  SetNote("");
  RebuildList();
}

// The standard open dialog in the record folder; the day's file replaces the
// live journal in the list until "Сегодня".
void JournalWindow::ChooseDay() {
  const std::wstring file =
      ChooseFileToOpen(window_, WideFromCp1251(texts::kJournalFileFilterName), L"orb-journal-*.csv",
                       WideFromCp1251(texts::kAllFilesFilterName), WideFromUtf8(recordFolder_));
  if (file.empty()) return;
  const std::vector<JournalEvent> events = ReadJournalFile(Utf8FromWide(file));
  live_ = false;
  lines_.clear();
  firstLine_ = 0;
  MeasureAllLines();
  for (const JournalEvent& event : events) {
    Line line = LineOf(event);
    MeasureLine(line);
    lines_.push_back(std::move(line));
  }
  while (lines_.size() > kListLineLimit) lines_.pop_front();
  const std::wstring name = file.substr(file.find_last_of(L"\\/") + 1);
  char title[MAX_PATH + 64];
  std::snprintf(title, sizeof title, texts::kJournalDayTitleFormat, "");
  SetWindowTextW(window_, (WideFromCp1251(title) + name).c_str());
  EnableWindow(todayButton_, TRUE);
  SetNote(events.empty() ? texts::kJournalDayEmpty : "");
  RebuildList();
}
