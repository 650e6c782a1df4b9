/*
 * Lets the operator pick a span and a file for the shift report, hands the job to the record
 * writer and tells how it ended. Open builds the window on first use, then resets and shows it;
 * Write gathers the controls into a ReportRequest and posts it. The writer's callback touches no
 * member: it posts kReportDoneMessage to the window, so Written runs in the window's own message
 * handling. writing_ joins the two ends: it is set once a request is taken, cleared in Written,
 * and meanwhile bars a second Write and keeps Open from resetting the choices.
 */
#include "win32/report_dialog_win32.h"

#include <shellapi.h>

#include <cstdio>

#include "screen/alarm_texts.h"
#include "screen/control_scale.h"
#include "win32/dpi_win32.h"
#include "win32/file_dialogs_win32.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_class_win32.h"
#include "win32/window_fit_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 226;

// A control laid out in pixels at 96 DPI, placed and lettered at `dpi`.
HWND Child(HWND parent, int dpi, HFONT font, const wchar_t* type, const char* text, DWORD style,
           int x, int y, int w, int h) {
  // Only "EDIT" among the types used here begins with E, so the first letter decides the sunken
  // edge. The control gets no identifier (the menu argument is null), which is why OnCommand tells
  // the controls apart by handle.
  HWND handle = CreateWindowExW(
      type[0] == L'E' ? WS_EX_CLIENTEDGE : 0, type, WideFromCp1251(text).c_str(),
      WS_CHILD | WS_VISIBLE | style, ScaleToDpi(x, dpi), ScaleToDpi(y, dpi), ScaleToDpi(w, dpi),
      ScaleToDpi(h, dpi), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return handle;
}

// `format` with its one "%s" replaced by `path`.
std::wstring WithPath(const char* format, const std::wstring& path) {
  // The path is spliced in as wide text instead of going through code page 1251 or a printf call,
  // so its letters outside 1251 survive and a "%" in it means nothing. The "+ 2" below skips the
  // "%s" itself; a format without one comes back with no path.
  const std::string text = format;
  const std::size_t at = text.find("%s");
  if (at == std::string::npos) return WideFromCp1251(format);
  return WideFromCp1251(text.substr(0, at).c_str()) + path +
         WideFromCp1251(text.substr(at + 2).c_str());
}

// Reads at most 63 characters and the terminator; a longer text is cut, which is ample for a time
// field.
std::string TextOf(HWND control) {
  wchar_t text[64] = {};
  GetWindowTextW(control, text, 64);
  return Cp1251FromWide(text);
}

}  // namespace

// `site` is kept and called at each Write, so a report carries the site as it is then, not as it
// was here. A new folder shows in the path line at the next reset.
void ReportDialog::SetSource(const std::string& folder, std::function<ReportSite()> site) {
  folder_ = folder;
  site_ = std::move(site);
}

bool ReportDialog::Create(HINSTANCE instance) {
  if (!RegisterWindowClassOnce(instance, shell_names::kReportDialogClass,
                               &OwnedWindowProc<ReportDialog>, false)) {
    return false;
  }
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The size given here is provisional: the window must exist before its resolution can be asked.
  // Without WS_VISIBLE it stays hidden until Open has placed it.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, shell_names::kReportDialogClass,
                            WideFromCp1251(texts::kReportDialogTitle).c_str(), style, 200, 160,
                            kClientWidth, kClientHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  // The layout is in pixels at 96 DPI, scaled to the monitor's resolution
  // with the dialog font of that resolution.
  const int dpi = WindowDpi(window_);
  SIZE size{};
  if (!WindowSizeForClient(style, ScaleToDpi(kClientWidth, dpi), ScaleToDpi(kClientHeight, dpi),
                           dpi, &size)) {
    // The fallback when the frame cannot be measured for this resolution: the client area is still
    // scaled, but AdjustWindowRect takes no DPI for the frame around it.
    RECT frame{0, 0, ScaleToDpi(kClientWidth, dpi), ScaleToDpi(kClientHeight, dpi)};
    AdjustWindowRect(&frame, style, FALSE);
    size = {frame.right - frame.left, frame.bottom - frame.top};
  }
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (font_ == nullptr) font_ = CreateDialogFontForDpi(dpi, &fontOwned_);
  const auto child = [&](const wchar_t* type, const char* text, DWORD kind, int x, int y, int w,
                         int h) {
    return Child(window_, dpi, font_, type, text, kind, x, y, w, h);
  };
  // WS_GROUP on the first radio button alone puts the three in one group, so a click on one clears
  // the other two without code here.
  last8_ =
      child(L"BUTTON", texts::kReportLast8Hours, BS_AUTORADIOBUTTON | WS_GROUP, 12, 10, 200, 20);
  last12_ = child(L"BUTTON", texts::kReportLast12Hours, BS_AUTORADIOBUTTON, 12, 34, 200, 20);
  fromTo_ = child(L"BUTTON", texts::kReportFromTo, BS_AUTORADIOBUTTON, 12, 58, 90, 20);
  from_ = child(L"EDIT", "", ES_AUTOHSCROLL, 106, 57, 150, 22);
  to_ = child(L"EDIT", "", ES_AUTOHSCROLL, 266, 57, 150, 22);
  pathText_ = child(L"STATIC", "", SS_PATHELLIPSIS | SS_NOPREFIX, 12, 92, 416, 20);
  chooseButton_ = child(L"BUTTON", texts::kReportChooseFile, BS_PUSHBUTTON, 12, 116, 100, 24);
  status_ = child(L"STATIC", "", SS_NOPREFIX, 12, 150, 416, 34);
  writeButton_ = child(L"BUTTON", texts::kReportWrite, BS_DEFPUSHBUTTON, 220, 192, 100, 26);
  cancelButton_ = child(L"BUTTON", texts::kReportCancel, BS_PUSHBUTTON, 328, 192, 100, 26);
  return true;
}

// One reading of the clock gives both the span and the file name. BM_SETCHECK changes just the
// button it is sent to, so the three are set one by one. Filling the time fields sends no
// EN_SETFOCUS, so it does not switch the choice to the from-to button.
void ReportDialog::ResetChoices() {
  const WallTime now = clock_.Now();
  const ReportSpan span = LastHours(now, 8);
  SendMessageW(last8_, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(last12_, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(fromTo_, BM_SETCHECK, BST_UNCHECKED, 0);
  SetWindowTextW(from_, WideFromCp1251(FormatReportTime(span.from).c_str()).c_str());
  SetWindowTextW(to_, WideFromCp1251(FormatReportTime(span.to).c_str()).c_str());
  chosenPath_.clear();
  SetWindowTextW(pathText_, WideFromUtf8(folder_ + "\\" + ReportFileName(now)).c_str());
  SetStatus("");
}

void ReportDialog::Open(HWND owner) {
  if (window_ == nullptr && !Create(GetModuleHandleW(nullptr))) return;
  owner_ = owner;
  // While a report is being written the choices and the status line stay as they are, but owner_
  // has already moved to the latest window that asked, and the closing box will appear over that
  // one.
  if (!writing_) ResetChoices();
  // Over the window that asked, within its monitor.
  RECT ownerFrame{}, frame{};
  GetWindowRect(owner, &ownerFrame);
  GetWindowRect(window_, &frame);
  SetWindowPos(window_, HWND_TOP, ownerFrame.left + 40, ownerFrame.top + 40, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
  FitWindowToWorkArea(window_);
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  SetFocus(writeButton_);
}

void ReportDialog::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) UntieWindow(window_);
  window_ = nullptr;
}

void ReportDialog::SetStatus(const char* text) {
  SetWindowTextW(status_, WideFromCp1251(text).c_str());
}

// The last 8 or 12 hours count back from the moment of this call, not from when the dialog was
// opened. On false the span may be half filled and must not be used.
bool ReportDialog::ChosenSpan(ReportSpan* span) {
  const WallTime now = clock_.Now();
  if (SendMessageW(last8_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    *span = LastHours(now, 8);
    return true;
  }
  if (SendMessageW(last12_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    *span = LastHours(now, 12);
    return true;
  }
  // Both texts are read with the present UTC offset. The start must be strictly earlier: from
  // 10:00 to 10:00 on one day is refused like a reversed span.
  if (!ParseReportTime(TextOf(from_), now.utcOffsetMinutes, &span->from) ||
      !ParseReportTime(TextOf(to_), now.utcOffsetMinutes, &span->to) ||
      span->from.unixMs >= span->to.unixMs) {
    SetStatus(texts::kReportBadSpan);
    return false;
  }
  return true;
}

void ReportDialog::ChooseFile() {
  wchar_t file[MAX_PATH] = {};
  const std::wstring name = WideFromUtf8(ReportFileName(clock_.Now()));
  // One place fewer than the buffer holds, so the zero already in the last place ends the name
  // even when it is cut.
  wcsncpy(file, name.c_str(), MAX_PATH - 1);
  // The filter is a description and a pattern, each ended by a zero, with one more zero to end the
  // list. The zeros are appended as characters because appending a literal would stop at its first
  // zero.
  std::wstring filter = WideFromCp1251(texts::kReportFilterName);
  filter += L'\0';
  filter += L"*.html";
  filter += L'\0';
  filter += L'\0';
  const std::wstring initial = WideFromUtf8(folder_);
  OPENFILENAMEW choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = window_;
  choice.lpstrFilter = filter.c_str();
  choice.lpstrFile = file;
  choice.nMaxFile = MAX_PATH;
  choice.lpstrInitialDir = initial.c_str();
  choice.lpstrDefExt = L"html";
  choice.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Cancelling leaves an earlier choice and the path line untouched.
  if (!ShowSaveFileDialog(&choice)) return;
  chosenPath_ = Utf8FromWide(file);
  SetWindowTextW(pathText_, file);
}

void ReportDialog::Write() {
  if (writing_) return;
  ReportRequest request;
  if (!ChosenSpan(&request.span)) return;
  // The same moment stamps the report and names its default file, so the two agree.
  request.writtenAt = clock_.Now();
  request.folder = folder_;
  request.path =
      chosenPath_.empty() ? folder_ + "\\" + ReportFileName(request.writtenAt) : chosenPath_;
  if (site_) request.site = site_();
  // The record folder may not exist before the first session.
  if (chosenPath_.empty()) CreateDirectoryW(WideFromUtf8(folder_).c_str(), nullptr);
  // The callback holds a copy of the handle and not `this`, since it may run on the writer's
  // thread; PostMessageW may be called from there.
  HWND window = window_;
  const bool posted = PostShiftReport(writer_, request, [window](FileOutcome outcome) {
    PostMessageW(window, kReportDoneMessage, static_cast<WPARAM>(outcome), 0);
  });
  if (!posted) return;
  // Setting this after the post is in time even if the writer finishes at once: its message waits
  // in the queue until this handler has returned.
  writing_ = true;
  // Kept apart from chosenPath_, which the operator can still change while the report is being
  // written.
  writingPath_ = request.path;
  EnableWindow(writeButton_, FALSE);
  SetStatus(texts::kReportWriting);
}

// The state is cleared before a box is shown because MessageBoxW runs its own message loop:
// meanwhile the dialog can be opened again and another report begun. The path is copied for the
// same reason, as that new report would overwrite writingPath_.
void ReportDialog::Written(FileOutcome outcome) {
  writing_ = false;
  EnableWindow(writeButton_, TRUE);
  SetStatus("");
  ShowWindow(window_, SW_HIDE);
  // The window that asked may have been closed since; the box then has no owner.
  HWND owner = owner_ != nullptr && IsWindow(owner_) ? owner_ : nullptr;
  const std::wstring path = WideFromUtf8(writingPath_);
  const std::wstring title = WideFromCp1251(texts::kReportDialogTitle);
  if (outcome != FileOutcome::Ok) {
    MessageBoxW(owner, WithPath(texts::kReportFailedFormat, path).c_str(), title.c_str(),
                MB_OK | MB_ICONWARNING);
    return;
  }
  if (MessageBoxW(owner, WithPath(texts::kReportWrittenFormat, path).c_str(), title.c_str(),
                  MB_YESNO | MB_ICONINFORMATION) == IDYES) {
    ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

void ReportDialog::OnCommand(HWND from) {
  if (from == writeButton_) Write();
  if (from == cancelButton_) ShowWindow(window_, SW_HIDE);
  if (from == chooseButton_) ChooseFile();
  // Entering either time field chooses the from-to button, so typed times are not ignored in
  // favour of the last hours.
  if (from == from_ || from == to_) {
    SendMessageW(last8_, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(last12_, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(fromTo_, BM_SETCHECK, BST_CHECKED, 0);
  }
}

LRESULT ReportDialog::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Taken here because CreateWindowExW sends messages before it returns, and HandleMessage works
  // on window_.
  if (message == WM_NCCREATE) window_ = window;
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

LRESULT ReportDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_SETFOCUS) {
        OnCommand(reinterpret_cast<HWND>(lParam));
      }
      return 0;
    case kReportDoneMessage:
      Written(static_cast<FileOutcome>(wParam));
      return 0;
    // Passing this to DefWindowProcW would destroy the window, which is kept for the next report.
    case WM_CLOSE:
      ShowWindow(window_, SW_HIDE);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void AddReportMenuItem(HWND window) {
  // FALSE gives the window's own copy of the system menu, which may be changed; TRUE would put
  // back the standard one.
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, shell_names::kReportMenuCommand,
              WideFromCp1251(texts::kReportMenuItem).c_str());
}

bool OpenReportOnCommand(ReportDialog* dialog, HWND window, WPARAM command) {
  // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off:
  // 0x0012 compares as 0x0010. The menu command must therefore have those bits zero.
  if ((command & 0xFFF0) != shell_names::kReportMenuCommand || dialog == nullptr) return false;
  dialog->Open(window);
  return true;
}
