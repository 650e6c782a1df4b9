// The shift report's dialog, "Отчёт за смену": the span (the last 8 or 12
// hours, or from one time to another), where the file goes (the record
// folder by default, or a file the operator chooses), and "Записать". The
// report is made on the record writer's thread; the dialog never waits for
// it. When it is written, a box over the window that asked says where and
// offers to open it in the default browser. One dialog serves the trend and
// journal windows; it is hidden, not destroyed, between reports.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "link/clock.h"
#include "records/record_writer.h"
#include "report/report_file.h"

class ReportDialog {
 public:
  ReportDialog(RecordWriter& writer, Clock& clock) : writer_(writer), clock_(clock) {}
  ReportDialog(const ReportDialog&) = delete;
  ReportDialog& operator=(const ReportDialog&) = delete;

  // The record folder (UTF-8) and where the site of a report comes from.
  void SetSource(const std::string& folder, std::function<ReportSite()> site);
  // Opens the dialog over `owner`, whose box will say where the report went.
  void Open(HWND owner);
  void LeaveToProcessEnd();

 private:
  static constexpr UINT kReportDoneMessage = WM_APP + 10;

  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool Create(HINSTANCE instance);
  void ResetChoices();
  void OnCommand(HWND from);
  // The span the dialog shows; false (and the status says why) when none.
  bool ChosenSpan(ReportSpan* span);
  void ChooseFile();
  void Write();
  void Written(FileOutcome outcome);
  void SetStatus(const char* text);

  RecordWriter& writer_;
  Clock& clock_;
  std::string folder_;
  std::function<ReportSite()> site_;
  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  HWND last8_ = nullptr, last12_ = nullptr, fromTo_ = nullptr;
  HWND from_ = nullptr, to_ = nullptr;
  HWND pathText_ = nullptr, chooseButton_ = nullptr, status_ = nullptr;
  HWND writeButton_ = nullptr, cancelButton_ = nullptr;
  // The controls' font at the dialog's resolution; kept while the program
  // runs when it is the program's own (not the stock font).
  HFONT font_ = nullptr;
  bool fontOwned_ = false;
  std::string chosenPath_;   // UTF-8; empty: the record folder, named by the time
  std::string writingPath_;  // of the report being written
  bool writing_ = false;
};

// The item "Отчёт за смену..." in `window`'s system menu.
void AddReportMenuItem(HWND window);
// For that item's WM_SYSCOMMAND: opens `dialog` over `window`, true. False
// for any other command (or no dialog).
bool OpenReportOnCommand(ReportDialog* dialog, HWND window, WPARAM command);
