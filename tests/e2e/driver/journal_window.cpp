/*
 * Finds the program's journal window and others like it from outside, reads their lists, and
 * measures whether the journal's columns fit their text. The functions start from a fresh search
 * by process and class and report a missing window in their JSON. Those that change something
 * (resolution, size, filter, search text) act first and then answer with a fresh reading, either
 * the column fit or the window state. The fit compares the boxes of the titles above the list with
 * the widest text found in the lines, measured in the dialog font for the resolution in question.
 */
#include "journal_window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dpi_change.h"
#include "text_codec.h"
#include "win32/dpi_win32.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

// Input and result of one EnumWindows pass. `className` is a borrowed pointer and must stay valid
// for the pass; `found` stays null without a match.
struct Search {
  DWORD processId;
  HWND found;
  const wchar_t* className;
};

// Matches whatever class the search names, not just the journal's; FindProgramWindow uses it too.
// The comparison is exact, including case.
BOOL CALLBACK JournalOfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId == search->processId && std::wstring(name) == search->className) {
    search->found = window;
    // Ends the enumeration at the first match. EnumWindows then returns FALSE as well, so callers
    // go by `found` and ignore its result.
    return FALSE;
  }
  return TRUE;
}

HWND FindJournal(const OrbWindow& orb) {
  Search search{orb.ProcessId(), nullptr, shell_names::kJournalWindowClass};
  EnumWindows(&JournalOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The lines in list order; empty for a null list or one that does not answer. A line whose text
// cannot be fetched in time stays in place as an empty string.
std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  DWORD_PTR entries = 0;
  if (list == nullptr) return lines;
  SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &entries);
  for (DWORD_PTR i = 0; i < entries; ++i) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &length);
    std::vector<wchar_t> line(length + 1, L'\0');
    SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()),
                        SMTO_ABORTIFHUNG, kReplyTimeoutMs, nullptr);
    lines.emplace_back(line.data());
  }
  return lines;
}

// The window's rectangle of `child` in the client coordinates of `parent`.
RECT ChildBox(HWND parent, HWND child) {
  RECT box{};
  GetWindowRect(child, &box);
  // The count of 2 maps the rectangle as its two corner points.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

// The columns' titles: the three static controls just above the list.
std::vector<RECT> TitleBoxes(HWND journal, HWND list) {
  const RECT listBox = ChildBox(journal, list);
  std::vector<RECT> titles;
  for (HWND child = GetWindow(journal, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Static") != 0) continue;
    titles.push_back(ChildBox(journal, child));
  }
  // Lowest first, so that the statics nearest the list come before labels further up; within a
  // row, from left to right.
  std::sort(titles.begin(), titles.end(), [](const RECT& a, const RECT& b) {
    return a.top != b.top ? a.top > b.top : a.left < b.left;
  });
  std::vector<RECT> above;
  for (const RECT& box : titles) {
    // With the list's top at 60, three titles at 40 to 56 are taken before a label at 8 to 24, and
    // a static beside or below the list is passed over. Fewer than three may come out, which the
    // caller checks.
    if (box.bottom <= listBox.top && above.size() < 3) above.push_back(box);
  }
  // The nearest three may differ slightly in height, so they are ordered again by left edge: index
  // 0, 1, 2 must match the first, second and third part of a line.
  std::sort(above.begin(), above.end(),
            [](const RECT& a, const RECT& b) { return a.left < b.left; });
  return above;
}

}  // namespace

std::string JournalFitAnswer(const OrbWindow& orb, int dpiGiven) {
  const HWND journal = FindJournal(orb);
  if (journal == nullptr) return "{\"ok\":false,\"error\":\"no journal window\"}";
  const HWND list = FindWindowExW(journal, nullptr, L"LISTBOX", nullptr);
  const std::vector<RECT> titles = TitleBoxes(journal, list);
  if (list == nullptr || titles.size() != 3) {
    return "{\"ok\":false,\"error\":\"no list or not three titles\"}";
  }
  // A given resolution overrides the system's, which JournalDpiChanged relies on.
  const int dpi = dpiGiven > 0 ? dpiGiven : WindowDpi(journal);
  bool owned = false;
  HFONT font = CreateDialogFontForDpi(dpi, &owned);
  // Measuring needs a device context with the font selected; the screen's serves, as nothing is
  // drawn.
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  int widest[3] = {0, 0, 0};
  std::wstring widestText[3];
  for (const std::wstring& line : ListLines(list)) {
    std::size_t start = 0;
    for (int column = 0; column < 3; ++column) {
      // Only the first two tabs split a line. The third column takes the rest, further tabs
      // included: "a\tb\tc\td" gives "a", "b" and "c\td".
      const std::size_t tab = column < 2 ? line.find(L'\t', start) : std::wstring::npos;
      const std::wstring part =
          line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start);
      SIZE extent{0, 0};
      if (!part.empty())
        GetTextExtentPoint32W(screen, part.c_str(), static_cast<int>(part.size()), &extent);
      // Strictly greater, so the first of equally wide texts is the one reported. A column without
      // text keeps 0 and an empty string.
      if (extent.cx > widest[column]) {
        widest[column] = extent.cx;
        widestText[column] = part;
      }
      // A line with fewer than two tabs just leaves its remaining columns uncounted.
      if (tab == std::wstring::npos) break;
      start = tab + 1;
    }
  }
  // The font must be out of the device context before it can be deleted, and it is deleted only if
  // `owned` says it was created for this call.
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  if (owned) DeleteObject(font);
  DWORD_PTR extent = 0;
  SendMessageTimeoutW(list, LB_GETHORIZONTALEXTENT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs,
                      &extent);
  // The titles are measured from the journal's client area but the horizontal extent from the
  // list's, so the list's origin is needed to bring them together.
  POINT listOrigin{0, 0};
  MapWindowPoints(list, journal, &listOrigin, 1);
  RECT client{};
  GetClientRect(journal, &client);
  std::string answer = "{\"ok\":true,\"dpi\":" + std::to_string(dpi) + ",\"columns\":[";
  for (std::size_t column = 0; column < 3; ++column) {
    if (column > 0) answer += ',';
    answer += "{\"left\":" + std::to_string(titles[column].left) +
              ",\"width\":" + std::to_string(titles[column].right - titles[column].left) +
              ",\"widest\":" + std::to_string(widest[column]) + ",\"widest_text\":";
    AppendJsonWide(answer, widestText[column]);
    answer += '}';
  }
  // Where the text column starts inside the list. A title at 210 and a list origin of 12 give 198;
  // with an extent of 900 the room is 702. An extent of 0 makes the room negative.
  const long textLeft = titles[2].left - listOrigin.x;
  answer += "],\"text_room\":" + std::to_string(static_cast<long>(extent) - textLeft) +
            ",\"client_width\":" + std::to_string(client.right) + "}";
  return answer;
}

std::string JournalDpiChanged(const OrbWindow& orb, int dpi) {
  const HWND journal = FindJournal(orb);
  if (journal == nullptr) return "{\"ok\":false,\"error\":\"no journal window\"}";
  RECT frame{};
  GetWindowRect(journal, &frame);
  const int was = WindowDpi(journal);
  RECT suggested = frame;
  // The upper left corner stays and the outer size grows by the ratio of resolutions: 800 pixels
  // at 96 become 1200 at 144.
  suggested.right = frame.left + MulDiv(frame.right - frame.left, dpi, was);
  suggested.bottom = frame.top + MulDiv(frame.bottom - frame.top, dpi, was);
  if (!SendDpiChanged(orb, journal, dpi, suggested)) return "{\"ok\":false,\"error\":\"not sent\"}";
  // The resolution is passed on because sending the message does not change what the system
  // reports for the window.
  return JournalFitAnswer(orb, dpi);
}

std::string JournalResize(const OrbWindow& orb, int width, int height) {
  const HWND journal = FindJournal(orb);
  if (journal == nullptr) return "{\"ok\":false,\"error\":\"no journal window\"}";
  // The zeros for the position are ignored under SWP_NOMOVE; the window is neither raised nor
  // activated.
  SetWindowPos(journal, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A fixed pause for the program to lay out its controls before they are measured; nothing
  // confirms that it has finished.
  Sleep(300);
  return JournalFitAnswer(orb);
}

namespace {

HWND ChildOfClass(HWND parent, const wchar_t* className) {
  return FindWindowExW(parent, nullptr, className, nullptr);
}

}  // namespace

std::string JournalChooseFilter(const OrbWindow& orb, int filter) {
  const HWND journal = FindJournal(orb);
  const HWND box = journal != nullptr ? ChildOfClass(journal, L"COMBOBOX") : nullptr;
  // The same error covers a missing journal and a journal without a combo box.
  if (box == nullptr) return "{\"ok\":false,\"error\":\"no journal window\"}";
  SendWithTimeout(box, CB_SETCURSEL, static_cast<WPARAM>(filter), 0);
  // CB_SETCURSEL does not notify the parent, so the notification an operator's choice would cause
  // is sent by hand. The control identifier is left at 0; the box is named by its handle in
  // lParam.
  SendWithTimeout(journal, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  return JournalWindowState(orb);
}

std::string JournalFind(const OrbWindow& orb, const std::string& text) {
  const HWND journal = FindJournal(orb);
  const HWND edit = journal != nullptr ? ChildOfClass(journal, L"EDIT") : nullptr;
  // FindWindowExW gives the first match in Z order, so this counts on the search button coming
  // before any other child of class BUTTON.
  const HWND button = journal != nullptr ? ChildOfClass(journal, L"BUTTON") : nullptr;
  if (edit == nullptr || button == nullptr) return "{\"ok\":false,\"error\":\"no journal window\"}";
  // The length -1 includes the terminator, so empty text gives 1 and clears the field. A failed
  // conversion gives 0, and the one-element buffer then also stands for empty text.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.data()), SMTO_ABORTIFHUNG,
                      kReplyTimeoutMs, nullptr);
  // Sent to the journal as if the button had reported a click; again the handle in lParam tells
  // which control it was.
  SendWithTimeout(journal, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return JournalWindowState(orb);
}

std::string JournalWindowState(const OrbWindow& orb) {
  return ListWindowState(orb, shell_names::kJournalWindowClass);
}

HWND FindProgramWindow(const OrbWindow& orb, const wchar_t* className) {
  Search search{orb.ProcessId(), nullptr, className};
  EnumWindows(&JournalOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A closed window is an "ok" answer with "open" false, unlike the error of the fit functions. An
// open window without a list box answers with caret and count 0 and no lines.
std::string ListWindowState(const OrbWindow& orb, const wchar_t* className) {
  const HWND journal = FindProgramWindow(orb, className);
  if (journal == nullptr) return "{\"ok\":true,\"open\":false}";
  std::string answer = "{\"ok\":true,\"open\":true,\"foreground\":";
  answer += GetForegroundWindow() == journal ? "true" : "false";
  wchar_t title[128] = {};
  GetWindowTextW(journal, title, 128);
  answer += ",\"title\":";
  AppendJsonWide(answer, title);
  RECT frame{};
  GetWindowRect(journal, &frame);
  answer += ",\"frame\":{\"x\":" + std::to_string(frame.left) +
            ",\"y\":" + std::to_string(frame.top) +
            ",\"width\":" + std::to_string(frame.right - frame.left) +
            ",\"height\":" + std::to_string(frame.bottom - frame.top) + "}";
  const HWND list = FindWindowExW(journal, nullptr, L"LISTBOX", nullptr);
  DWORD_PTR caret = 0;
  DWORD_PTR selectedCount = 0;
  if (list != nullptr) {
    SendMessageTimeoutW(list, LB_GETCARETINDEX, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &caret);
    SendMessageTimeoutW(list, LB_GETSELCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs,
                        &selectedCount);
  }
  // The signed casts show LB_ERR as -1; LB_GETSELCOUNT answers so for a single-selection list.
  answer += ",\"caret\":" + std::to_string(static_cast<long long>(static_cast<LRESULT>(caret))) +
            ",\"selected_count\":" +
            std::to_string(static_cast<long long>(static_cast<LRESULT>(selectedCount)));
  answer += ",\"lines\":[";
  DWORD_PTR entries = 0;
  if (list != nullptr) {
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &entries);
  }
  for (DWORD_PTR i = 0; i < entries; ++i) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &length);
    std::vector<wchar_t> line(length + 1, L'\0');
    SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()),
                        SMTO_ABORTIFHUNG, kReplyTimeoutMs, nullptr);
    if (i > 0) answer += ',';
    AppendJsonWide(answer, std::wstring(line.data()));
  }
  return answer + "]}";
}
