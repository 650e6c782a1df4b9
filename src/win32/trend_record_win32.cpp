// Past sessions in the trend window: the open dialog, the reading of a
// record on a thread of its own while the window answers and shows the
// progress, the record shown or refused, back to the live samples, and the
// shown span saved for a spreadsheet in this system's separator and decimal
// sign.
#include <windows.h>
// The common dialogs need the declarations of windows.h first.

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "calendar/civil_time.h"
#include "files/utf8_file.h"
#include "records/record_folder.h"
#include "records/record_loading.h"
#include "records/record_names.h"
#include "records/spreadsheet_copy.h"
#include "screen/texts.h"
#include "win32/file_dialogs_win32.h"
#include "win32/trend_window_win32.h"
#include "win32/wide_text.h"

// One reading of a record. The thread and the window share it: whichever
// of the two lets go of it second deletes it (`released`), so that neither
// a window closed during the reading nor a reading replaced by another
// leaves it behind or frees it under the other. The message that hands it
// to the window carries its serial: a message for a reading the window let
// go of is ignored, its job never touched, as it may be gone.
struct RecordLoadJob {
  std::string path;
  HWND window = nullptr;
  unsigned serial = 0;
  ReadProgress progress;
  LoadedRecord result;
  // The window was opened for this reading: a refused file closes it again.
  bool openedWindow = false;
  std::atomic<bool> released{false};
};

namespace {

// The file name of a UTF-8 path.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

DWORD WINAPI LoadRecordThread(void* parameter) {
  auto* job = static_cast<RecordLoadJob*>(parameter);
  job->result = LoadRecord(job->path, &job->progress);
  // Taken before letting go: once released, the window may delete the job.
  const HWND window = job->window;
  const unsigned serial = job->serial;
  // The window takes the job with the message; if it let go of it already,
  // the job ends here.
  if (job->released.exchange(true)) {
    delete job;
    return 0;
  }
  PostMessageW(window, TrendWindow::kRecordLoadedMessage, serial, reinterpret_cast<LPARAM>(job));
  return 0;
}

// The window's side of letting go: the thread ends the job, or it has posted
// it already, and the job ends here (its message, if it comes, is ignored).
void LetGo(RecordLoadJob* job) {
  job->progress.stop.store(true);
  if (job->released.exchange(true)) delete job;
}

std::wstring ProgramText(const char* text) {
  return WideFromCp1251(text);
}

std::string Utf8OfProgramText(const char* text) {
  return Utf8FromWide(WideFromCp1251(text));
}

}  // namespace

void TrendWindow::AbandonLoading() {
  if (loading_ == nullptr) return;
  LetGo(loading_);
  loading_ = nullptr;
}

// While a record is read: its progress in a box over the plots.
void TrendWindow::DrawProgress(HDC dc) {
  if (loading_ == nullptr) return;
  const std::uint64_t total = loading_->progress.total.load();
  const std::uint64_t done = loading_->progress.done.load();
  const int percent =
      total > 0 ? static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total) : 0;
  char text[64];
  std::snprintf(text, sizeof text, texts::kRecordLoadingFormat, static_cast<unsigned>(percent));
  const std::wstring wide = WideFromUtf8(loadingName_) + L"\n" + ProgramText(text);
  RECT box = {plotArea_[0].left + Px(40), plotArea_[0].top + Px(30), plotArea_[0].right - Px(40),
              plotArea_[0].top + Px(90)};
  SetBkColor(dc, RGB(255, 255, 225));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  // The bar: the part read.
  RECT bar = {box.left, box.bottom - Px(6), box.left + (box.right - box.left) * percent / 100,
              box.bottom};
  SetBkColor(dc, RGB(0, 120, 215));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &bar, nullptr, 0, nullptr);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT inner = box;
  inner.top += Px(8);
  DrawTextW(dc, wide.c_str(), -1, &inner, DT_CENTER | DT_NOPREFIX);
}

void TrendWindow::TellOperator(const std::wstring& text, UINT icon) {
  MessageBoxW(window_ != nullptr && IsWindow(window_) ? window_ : nullptr, text.c_str(),
              ProgramText(texts::kTrendWindowTitle).c_str(), MB_OK | icon);
}

void TrendWindow::ShowRecord(HINSTANCE instance, const std::string& path) {
  const bool wasOpen = window_ != nullptr && IsWindow(window_);
  ShowInFront(instance);
  if (window_ == nullptr) return;
  if (loading_ != nullptr) LetGo(loading_);
  loading_ = nullptr;
  auto* job = new RecordLoadJob;
  job->path = path;
  job->window = window_;
  job->serial = ++loadSerial_;
  job->openedWindow = !wasOpen;
  loadingName_ = FileNameOf(path);
  HANDLE thread = CreateThread(nullptr, 0, &LoadRecordThread, job, 0, nullptr);
  if (thread == nullptr) {
    // No thread to be had: read here, as a reading that came back at once.
    job->result = LoadRecord(path, &job->progress);
    job->released.store(true);
    loading_ = job;
    OnRecordLoaded(job->serial, job);
    return;
  }
  CloseHandle(thread);
  loading_ = job;
  SetTimer(window_, kProgressTimerId, kProgressPeriodMs, nullptr);
  UpdateTitle();
  InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::OnRecordLoaded(unsigned serial, RecordLoadJob* job) {
  // A reading replaced or abandoned since: its job ended when the window let go.
  if (loading_ == nullptr || serial != loadSerial_ || job != loading_) return;
  loading_ = nullptr;
  if (window_ != nullptr) KillTimer(window_, kProgressTimerId);
  const std::string name = FileNameOf(job->path);
  LoadedRecord& loaded = job->result;
  if (RecordWasRefused(loaded.status)) {
    UpdateTitle();
    InvalidateRect(window_, nullptr, FALSE);
    TellOperator(ProgramText(RecordRefusalText(loaded.status)) + L"\n" + WideFromUtf8(job->path),
                 MB_ICONWARNING);
    if (job->openedWindow && record_ == nullptr && loading_ == nullptr) Destroy();
    delete job;
    return;
  }
  record_ = std::make_unique<TrendSnapshot>(std::move(loaded.samples));
  recordName_ = name;
  recordOffset_ = loaded.utcOffsetMinutes;
  mouseX_ = -1;
  columnsKey_ = ColumnsKey{nullptr, 0, 0, 0, 0};
  std::int64_t first = 0, last = 0;
  if (!record_->Extent(&first, &last)) first = last = clock_.Now().unixMs;
  viewport_.SetExtent(first, last);
  // The smallest span of the buttons that holds the whole record, the end in view;
  // a short record fills the plots rather than a sliver at their end.
  const std::int64_t length = last - first;
  spanIndex_ = length <= kSpanMs[0] ? 0 : length <= kSpanMs[1] ? 1 : 2;
  viewport_.SetSpan(length < kSpanMs[0] ? length + length / 10 + 1000 : kSpanMs[spanIndex_]);
  viewport_.ToEnd();
  MarkSpanButtons();
  UpdateTitle();
  UpdateScrollBar();
  UpdateWindow(window_);
  if (loaded.status == RecordReadStatus::Cut || loaded.status == RecordReadStatus::Damaged) {
    char text[200];
    std::snprintf(text, sizeof text,
                  loaded.status == RecordReadStatus::Cut ? texts::kRecordCutFormat
                                                         : texts::kRecordDamagedFormat,
                  static_cast<unsigned>(loaded.stoppedAtLine), static_cast<unsigned>(loaded.rows));
    const std::string& where = loaded.stoppedInFile.empty() ? name : loaded.stoppedInFile;
    TellOperator(WideFromUtf8(where) + L"\n" + ProgramText(text), MB_ICONINFORMATION);
  } else if (loaded.rows == 0) {
    TellOperator(WideFromUtf8(name) + L": " + ProgramText(texts::kRecordNoRows),
                 MB_ICONINFORMATION);
  }
  delete job;
}

void TrendWindow::ShowLive() {
  if (loading_ != nullptr) {
    LetGo(loading_);
    loading_ = nullptr;
    if (window_ != nullptr) KillTimer(window_, kProgressTimerId);
  }
  record_.reset();
  recordName_.clear();
  copiedVersion_ = ~std::uint64_t{0};
  columnsKey_ = ColumnsKey{nullptr, 0, 0, 0, 0};
  if (spanIndex_ > 2) spanIndex_ = 2;
  RefreshLive();
  viewport_.SetSpan(kSpanMs[spanIndex_]);
  viewport_.ToEnd();
  if (window_ == nullptr) return;
  MarkSpanButtons();
  UpdateTitle();
  UpdateScrollBar();
}

// The standard open dialog in the record folder, listing the session records.
void TrendWindow::ChooseRecord() {
  const std::wstring file = ChooseFileToOpen(
      window_, ProgramText(texts::kRecordFilterName), WideFromUtf8(kSessionRecordWildcard),
      ProgramText(texts::kAllFilesFilterName), WideFromUtf8(recordFolder_));
  if (file.empty()) return;
  ShowRecord(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)),
             Utf8FromWide(file));
}

namespace {

// This system's list separator and decimal sign, as its spreadsheet reads a CSV file.
SpreadsheetSigns SystemSpreadsheetSigns() {
  SpreadsheetSigns signs;
  wchar_t text[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, text, 8) > 1) {
    signs.listSeparator = Utf8FromWide(text);
  }
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 1) {
    signs.decimalSign = Utf8FromWide(text);
  }
  return signs;
}

// "orb-table-20270101-200000.csv" after the view's start: a name no session record has.
std::wstring SpreadsheetFileName(std::int64_t startMs, std::int32_t offset) {
  const CivilTime c = LocalCivilTime(WallTime{startMs, offset});
  wchar_t name[64];
  swprintf(name, 64, L"orb-table-%04d%02d%02d-%02d%02d%02d.csv", c.year, c.month, c.day, c.hour,
           c.minute, c.second);
  return name;
}

}  // namespace

void TrendWindow::SaveForSpreadsheet() {
  if (window_ == nullptr) return;
  const std::int32_t offset = ShownOffset();
  std::vector<std::string> header;
  for (const char* cell : texts::kSpreadsheetHeader) header.push_back(Utf8OfProgramText(cell));
  std::size_t rows = 0;
  const std::string text = SpreadsheetText(Shown(), viewport_.StartMs(), viewport_.EndMs(), offset,
                                           SystemSpreadsheetSigns(), header, &rows);
  if (rows == 0) {
    TellOperator(ProgramText(texts::kSpreadsheetNothingShown), MB_ICONINFORMATION);
    return;
  }
  wchar_t file[MAX_PATH] = {};
  const std::wstring suggested = SpreadsheetFileName(viewport_.StartMs(), offset);
  suggested.copy(file, MAX_PATH - 1);
  std::wstring filter = ProgramText(texts::kSpreadsheetFilterName);
  filter += L'\0';
  filter += L"*.csv";
  filter += L'\0';
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = L"csv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!ShowSaveFileDialog(&dialog)) return;
  const std::string path = Utf8FromWide(file);
  std::FILE* out = OpenUtf8File(path.c_str(), "wb");
  bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    TellOperator(ProgramText(texts::kSpreadsheetNotWritten) + L"\n" + file, MB_ICONWARNING);
  }
}
