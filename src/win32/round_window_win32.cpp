/*
 * Shows the round's sites with their last results in a list, and lets the operator run the round
 * and edit its sites and settings. The window keeps no sites of its own: commands go to round_,
 * and Refresh reads the state back from it. A timer calls Refresh too, which does its work when
 * round_.Generation() has moved on, so changes made elsewhere appear by themselves. Edits and
 * imports hand a complete new list of sites to round_.ReplaceSites, which may refuse it.
 * WindowProc ties the window to its object through GWLP_USERDATA from WM_NCCREATE on.
 */
#include "win32/round_window_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rounds/round_file.h"
#include "screen/round_texts.h"
#include "win32/file_dialogs_win32.h"
#include "win32/round_window_ids.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_class_win32.h"
#include "win32/window_fit_win32.h"
#include "win32/window_front_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 300;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 150;

using namespace round_ids;  // NOLINT: the ids read best unqualified here

// In the order FillList fills the cells: name, number, address, the result cells, and the attempts
// last. The fourteen widths add up to 980 pixels, which fits the window's first width of 1060.
constexpr int kColumnWidths[round_texts::kColumnCount] = {120, 90, 50, 65, 140, 50, 50,
                                                          50,  55, 70, 85, 45,  45, 65};

std::wstring Wide(const std::string& utf8) {
  return WideFromUtf8(utf8);
}

// The buffer has one place more than the length for the terminator GetWindowTextW writes; the
// resize then drops it.
std::string TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, &text[0], length + 1);
  text.resize(static_cast<std::size_t>(length));
  return Utf8FromWide(text);
}

// Gives 0 to 9999, or -1 for an empty text, more than four characters or anything but digits. The
// digits are checked although the fields are ES_NUMBER, because that style does not stop pasted
// text. "24" goes 2, then 2 * 10 + 4 = 24; the limit of four keeps the sum far from overflow.
int NumberOf(HWND control) {
  const std::string text = TextOf(control);
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void SetNumber(HWND control, int value) {
  SetWindowTextW(control, std::to_wstring(value).c_str());
}

// The path the operator chose in a file box, in UTF-8; empty when none.
std::string ChooseFile(HWND owner, bool save) {
  wchar_t path[MAX_PATH] = L"";
  OPENFILENAMEW box = {};
  box.lStructSize = sizeof box;
  box.hwndOwner = owner;
  // Pairs of description and pattern, each ended by a zero; the literal's own terminator is the
  // second zero that ends the list.
  box.lpstrFilter = L"*.txt\0*.txt\0*.*\0*.*\0";
  box.lpstrFile = path;
  box.nMaxFile = MAX_PATH;
  box.lpstrDefExt = L"txt";
  // Saving asks before replacing a file and opening demands one that exists. OFN_NOCHANGEDIR keeps
  // the box from moving the program's current directory.
  box.Flags = OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const bool chosen = save ? ShowSaveFileDialog(&box) : ShowOpenFileDialog(&box);
  return chosen ? Utf8FromWide(path) : std::string();
}

}  // namespace

bool RoundWindow::RegisterClassOnce(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, shell_names::kRoundWindowClass,
                                 &RoundWindow::WindowProc);
}

// Creates the window, or brings the existing one forward. The controls come after CreateWindowExW
// because they need window_ as their parent, and the list is laid out and filled before the window
// is shown.
void RoundWindow::ShowInFront(HINSTANCE instance) {
  if (BringExistingWindowToFront(window_)) return;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
  // Registers the list-view class, without which the list could not be created.
  InitCommonControlsEx(&classes);
  if (!RegisterClassOnce(instance)) return;
  // A stock object, so nobody has to delete it.
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  window_ = CreateWindowExW(
      0, shell_names::kRoundWindowClass, Wide(round_texts::kWindowTitle).c_str(),
      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 80, 1060, 520, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateControls(instance);
  FitWindowToWorkArea(window_);
  Layout();
  // Forced, because shown_ outlives a closed window: a new, empty list could otherwise be taken
  // for up to date.
  Refresh(true);
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

// The position and the 10 by 10 size are placeholders until Layout runs. For a child window the
// menu argument carries the identifier that WM_COMMAND brings back.
HWND RoundWindow::AddControl(const wchar_t* type, const char* utf8Text, DWORD style, int id) {
  const DWORD edge = std::wstring(type) == L"EDIT" ? WS_EX_CLIENTEDGE : 0;
  HWND control = CreateWindowExW(
      edge, type, Wide(utf8Text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

// The order of creation is part of the layout: from the label before everyHours_ on, Layout walks
// the siblings in this order and matches them with its width tables. A control added, removed or
// moved here needs the same change there.
void RoundWindow::CreateControls(HINSTANCE instance) {
  list_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 10,
      10, window_, reinterpret_cast<HMENU>(kList), instance, nullptr);
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  ListView_SetExtendedListViewStyle(list_,
                                    LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int k = 0; k < round_texts::kColumnCount; ++k) {
    const std::wstring title = Wide(round_texts::kColumns[k]);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = kColumnWidths[k];
    column.pszText = const_cast<wchar_t*>(title.c_str());
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(k),
                 reinterpret_cast<LPARAM>(&column));
  }
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD number = WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
  status_ = AddControl(L"STATIC", "", SS_LEFTNOWORDWRAP, kStatus);
  start_ = AddControl(L"BUTTON", round_texts::kStart, button, kStart);
  stop_ = AddControl(L"BUTTON", round_texts::kStop, button, kStop);
  stay_ = AddControl(L"BUTTON", round_texts::kStayOnLine, button, kStay);
  AddControl(L"STATIC", round_texts::kEveryHours, SS_RIGHT, kLabel);
  everyHours_ = AddControl(L"EDIT", "", number, kEveryHours);
  AddControl(L"STATIC", round_texts::kRetryMinutes, SS_RIGHT, kLabel);
  retryMinutes_ = AddControl(L"EDIT", "", number, kRetryMinutes);
  AddControl(L"STATIC", round_texts::kRetries, SS_RIGHT, kLabel);
  retries_ = AddControl(L"EDIT", "", number, kRetries);
  AddControl(L"BUTTON", round_texts::kApply, button, kApply);
  AddControl(L"STATIC", round_texts::kSiteLineLabel, SS_LEFT, kLabel);
  siteLine_ = AddControl(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kSiteLine);
  AddControl(L"BUTTON", round_texts::kAddSite, button, kAdd);
  AddControl(L"BUTTON", round_texts::kChangeSite, button, kChange);
  AddControl(L"BUTTON", round_texts::kRemoveSite, button, kRemove);
  AddControl(L"BUTTON", round_texts::kImport, button, kImport);
  AddControl(L"BUTTON", round_texts::kExport, button, kExport);
  // The settings fields are filled here and after Apply, not in Refresh, so the timer does not
  // overwrite what the operator is typing.
  const RoundSettings& settings = round_.Engine().Settings();
  SetNumber(everyHours_, settings.everyHours);
  SetNumber(retryMinutes_, settings.retryMinutes);
  SetNumber(retries_, settings.retries);
}

// The list above, three rows of controls below it, each row laid from the left.
void RoundWindow::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right - 2 * kMargin;
  // Four rows of 24 and three gaps of 4 take 108 pixels above the bottom margin. In a client area
  // 480 high the rows begin at 480 - 8 - 108 = 364, and the list runs from 8 to 356, a margin
  // above them.
  const int rowsTop = client.bottom - kMargin - 4 * kRowHeight - 3 * 4;
  MoveWindow(list_, kMargin, kMargin, width, rowsTop - 2 * kMargin, TRUE);
  int y = rowsTop;
  MoveWindow(status_, kMargin, y + 4, width, kRowHeight - 4, TRUE);
  y += kRowHeight + 4;
  int x = kMargin;
  for (HWND button : {start_, stop_, stay_}) {
    MoveWindow(button, x, y, kButtonWidth, kRowHeight, TRUE);
    x += kButtonWidth + kMargin;
  }
  y += kRowHeight + 4;
  x = kMargin;
  HWND child = GetWindow(everyHours_, GW_HWNDPREV);  // the label before the first field
  // Three pairs of label and field, then the Apply button. Labels are known by their shared
  // identifier and set 4 pixels lower than the fields beside them.
  const int widths[] = {170, 40, 130, 40, 70, 40, 100};
  for (const int w : widths) {
    MoveWindow(child, x, y + (GetDlgCtrlID(child) == kLabel ? 4 : 0), w, kRowHeight - 2, TRUE);
    x += w + 6;
    child = GetWindow(child, GW_HWNDNEXT);
  }
  y += kRowHeight + 4;
  x = kMargin;
  // The site line takes what is left by five buttons of 90 and the label of 224, each with a gap
  // of 6. For a width of 1024 that is 1024 - 480 - 230 = 314, and the last button ends at the
  // right margin. Below a width of 830 the line stays at 120 and the buttons run past that margin.
  const int lineWidth = width - 5 * (90 + 6) - 230;
  const int siteWidths[] = {224, lineWidth > 120 ? lineWidth : 120, 90, 90, 90, 90, 90};
  // `child` goes on from where the row above stopped, at the site line's label.
  for (const int w : siteWidths) {
    MoveWindow(child, x, y + (GetDlgCtrlID(child) == kLabel ? 4 : 0), w, kRowHeight - 2, TRUE);
    x += w + 6;
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

// The timer passes false and returns early while the generation is the one last shown, which
// spares the list a refill every 300 ms. Commands pass true, so the window matches the round again
// even after a refused edit.
void RoundWindow::Refresh(bool always) {
  if (window_ == nullptr) return;
  if (!always && shown_ == round_.Generation()) return;
  shown_ = round_.Generation();
  FillList();
  SetWindowTextW(status_, Wide(round_.StatusText()).c_str());
  const bool running = round_.Engine().Running();
  EnableWindow(start_, !running);
  EnableWindow(stop_, running);
  EnableWindow(stay_, round_.Engine().InCall());
}

// Rows are reused instead of clearing the list, so the selection and the scroll position survive a
// refresh. filling_ is up throughout because inserting rows and setting check marks send
// LVN_ITEMCHANGED at once, and OnListNotify would take those for the operator's clicks.
void RoundWindow::FillList() {
  filling_ = true;
  const RoundEngine& engine = round_.Engine();
  const int rows = static_cast<int>(engine.Sites().size());
  // Surplus rows go from the end: with five rows and three sites, row 4 and then row 3.
  while (ListView_GetItemCount(list_) > rows)
    ListView_DeleteItem(list_, ListView_GetItemCount(list_) - 1);
  for (int row = 0; row < rows; ++row) {
    const Site& site = engine.Sites()[static_cast<std::size_t>(row)];
    std::string cells[round_texts::kColumnCount];
    cells[0] = site.name;
    cells[1] = site.number;
    cells[2] = site.address;
    std::string result[kResultCellCount];
    ResultCells(engine.Result(static_cast<std::size_t>(row)), result);
    // The result cells start at column 3, and column 13 is written after them with the attempts,
    // so at most ten of them can be shown.
    for (int k = 0; k < kResultCellCount; ++k) cells[3 + k] = result[k];
    // A text of 20 characters or more is cut to its characters 11 to 18; one of 19 or fewer stays
    // whole.
    if (result[0].size() > 19) cells[3] = result[0].substr(11, 8);  // the time of day
    cells[13] = std::to_string(engine.Result(static_cast<std::size_t>(row)).attempts);
    // Rows are filled in order, so a missing row is always the next one after the last. It is
    // inserted empty and gets its texts in the loop below.
    if (row >= ListView_GetItemCount(list_)) {
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(L"");
      SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (int k = 0; k < round_texts::kColumnCount; ++k) {
      const std::wstring text = Wide(cells[k]);
      LVITEMW item = {};
      item.iSubItem = k;
      item.pszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    }
    ListView_SetCheckState(list_, row, engine.Checked(static_cast<std::size_t>(row)));
  }
  filling_ = false;
}

void RoundWindow::OnListNotify(const NMHDR& header) {
  // An item index below zero, tested next, means that the change concerns the list as a whole and
  // not one row.
  if (header.code != LVN_ITEMCHANGED || filling_) return;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  if (change.iItem < 0) return;
  // The check box is a state image whose index sits in bits 12 to 15: 1 for clear, 2 for checked.
  // A click turns 0x1000 into 0x2000, and their XOR, 0x3000, is not zero under the mask; a mere
  // change of selection leaves those bits equal and does not reach the round.
  if ((change.uChanged & LVIF_STATE) != 0 &&
      ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)) {
    round_.SetChecked(static_cast<std::size_t>(change.iItem),
                      ListView_GetCheckState(list_, change.iItem) != 0);
  }
  // Selecting a row copies its site into the edit line, ready to be altered and put back with the
  // change button. The bound guards against a list not yet refilled after the sites became fewer.
  if ((change.uNewState & LVIS_SELECTED) != 0 &&
      static_cast<std::size_t>(change.iItem) < round_.Engine().Sites().size()) {
    SetWindowTextW(
        siteLine_,
        Wide(FormatSiteLine(round_.Engine().Sites()[static_cast<std::size_t>(change.iItem)]))
            .c_str());
  }
}

// A site whose last result has a failure code or lost mains: its row in red.
LRESULT RoundWindow::PaintRow(NMLVCUSTOMDRAW& draw) {
  // The list asks first for the whole control, and the answer CDRF_NOTIFYITEMDRAW makes it ask
  // again for each row. Colours set at that second stage hold for the entire row.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const std::size_t row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
  if (row < round_.Engine().Sites().size() && round_.Engine().Result(row).Alarm()) {
    draw.clrText = RGB(190, 0, 0);
    draw.clrTextBk = RGB(255, 225, 225);
  }
  return CDRF_DODEFAULT;
}

void RoundWindow::OnCommand(int id) {
  switch (id) {
    case kStart:
      round_.StartRound();
      break;
    case kStop:
      round_.StopRound();
      break;
    case kStay:
      round_.StayOnLine();
      break;
    case kApply:
      ApplySettings();
      break;
    case kAdd:
    case kChange:
    case kRemove:
      EditSite(id);
      break;
    case kImport:
      ImportSites();
      break;
    case kExport:
      ExportSites();
      break;
    default:
      // Other identifiers leave without the refresh below.
      return;
  }
  Refresh(true);
}

void RoundWindow::ApplySettings() {
  RoundSettings settings;
  settings.everyHours = NumberOf(everyHours_);
  settings.retryMinutes = NumberOf(retryMinutes_);
  settings.retries = NumberOf(retries_);
  // One bad field holds back all three: with 24, an empty field and 3, nothing is applied.
  if (settings.everyHours < 0 || settings.retryMinutes < 0 || settings.retries < 0) {
    settings = round_.Engine().Settings();
  } else {
    round_.ApplySettings(settings);
  }
  // Written back from the engine, so the fields show the values in force and a refused entry
  // disappears.
  SetNumber(everyHours_, round_.Engine().Settings().everyHours);
  SetNumber(retryMinutes_, round_.Engine().Settings().retryMinutes);
  SetNumber(retries_, round_.Engine().Settings().retries);
}

void RoundWindow::EditSite(int id) {
  // A copy is edited, so the round's own list stays as it was until ReplaceSites takes the new
  // one.
  std::vector<Site> sites = round_.Engine().Sites();
  const int selected = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (id == kRemove || id == kChange) {
    // Removing and changing need a selected row, and GetNextItem gives -1 when there is none.
    // Adding does not, and goes to the end of the list.
    if (selected < 0 || static_cast<std::size_t>(selected) >= sites.size()) return;
  }
  if (id == kRemove) {
    sites.erase(sites.begin() + selected);
  } else {
    Site site;
    const SiteRefusal refusal = ParseSiteLine(TextOf(siteLine_), &site);
    if (refusal != SiteRefusal::None) {
      ShowRefusal({refusal, 0});
      return;
    }
    if (id == kAdd) {
      sites.push_back(site);
    } else {
      sites[static_cast<std::size_t>(selected)] = site;
    }
  }
  bool busy = false;
  const SiteBookRefusal refusal = round_.ReplaceSites(sites, &busy);
  if (busy) Tell(round_texts::kEditDuringRound);
  // The line is set to 0 because the operator typed a single site; a line number would make sense
  // only for an imported file.
  if (refusal.Refused()) ShowRefusal({refusal.reason, 0});
}

void RoundWindow::ImportSites() {
  const std::string path = ChooseFile(window_, false);
  if (path.empty()) return;
  std::vector<Site> sites;
  SiteBookRefusal refusal;
  // The file is read into a local list first, so a file that is refused or cannot be read leaves
  // the round's sites alone.
  switch (ImportSitesFile(path.c_str(), &sites, &refusal)) {
    case SitesFileOutcome::Ok:
      break;
    case SitesFileOutcome::Refused:
      ShowRefusal(refusal);
      return;
    case SitesFileOutcome::Unreadable:
    case SitesFileOutcome::Unwritable:
      Tell(round_texts::kFileUnreadable);
      return;
  }
  bool busy = false;
  const SiteBookRefusal checked = round_.ReplaceSites(sites, &busy);
  if (busy) Tell(round_texts::kEditDuringRound);
  // Unlike in EditSite, the refusal is passed on with its line.
  if (checked.Refused()) ShowRefusal(checked);
}

void RoundWindow::ExportSites() {
  const std::string path = ChooseFile(window_, true);
  if (path.empty()) return;
  if (ExportSitesFile(path.c_str(), round_.Engine().Sites()) != SitesFileOutcome::Ok) {
    Tell(round_texts::kFileUnwritable);
  }
}

// "Строка 3: адрес вне 00-99. Ничего не изменено." (line 0: the edited site).
void RoundWindow::ShowRefusal(const SiteBookRefusal& refusal) {
  const int reason = static_cast<int>(refusal.reason);
  // A reason outside the table gives an empty text instead of a read past its end.
  const char* why =
      reason >= 0 && reason < round_texts::kRefusalCount ? round_texts::kRefusal[reason] : "";
  if (refusal.line == 0) {
    Tell(why);
    return;
  }
  char text[256];
  std::snprintf(text, sizeof text, round_texts::kRefusalLineFormat,
                static_cast<unsigned>(refusal.line), why);
  Tell(text);
}

// The box is modal but runs a message loop, so the refresh timer goes on updating the list behind
// it.
void RoundWindow::Tell(const char* utf8Text) {
  MessageBoxW(window_, Wide(utf8Text).c_str(), Wide(round_texts::kRefusalTitle).c_str(),
              MB_OK | MB_ICONWARNING);
}

// Leaves the window standing but cuts it off: with GWLP_USERDATA at zero, WindowProc gives later
// messages to DefWindowProcW and no longer reaches this object.
void RoundWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    KillTimer(window_, kRefreshTimerId);
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  window_ = nullptr;
}

void RoundWindow::Destroy() {
  // WM_DESTROY is handled inside this call and already clears window_ and list_; the assignment
  // below covers a handle that was no longer a window.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK RoundWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<RoundWindow*>(create->lpCreateParams);
    // Set before CreateWindowExW returns, since the check below compares it with the handle of
    // each message that arrives during creation.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<RoundWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // Messages before WM_NCCREATE find no object, and those after WM_DESTROY find window_ empty;
  // both go to the default handling.
  if (self == nullptr || self->window_ != window)
    return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT RoundWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // WM_SIZE can come while the window is being created, before there are controls to place.
      if (list_ != nullptr) Layout();
      return 0;
    case WM_TIMER:
      Refresh(false);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom != list_) return 0;
      // The list reads the return value of this notification as its drawing instruction, so
      // PaintRow's result must be returned as it is.
      if (header->code == NM_CUSTOMDRAW)
        return PaintRow(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      OnListNotify(*header);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      window_ = nullptr;
      // Emptied so that a window created later does not lay out controls that are gone when its
      // first WM_SIZE arrives.
      list_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
