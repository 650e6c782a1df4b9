// The journal window's search, copy and the list's menu: Ctrl+F goes to the
// search field, Enter there (or "Найти далее") selects the next line that
// holds the text, Shift+Enter the one before; Ctrl+C and the menu's
// "Копировать" copy the selected lines, Ctrl+A and "Выделить всё" select all.
// windows.h first, through the window's own header: commctrl.h needs it.
#include "win32/journal_window_win32.h"
// clang-format off
#include <commctrl.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "screen/texts.h"
#include "win32/wide_text.h"

namespace {

constexpr UINT kCopyCommand = 1;
constexpr UINT kSelectAllCommand = 2;

std::wstring Lowered(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

bool ControlDown() {
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

}  // namespace

void JournalWindow::SetNote(const char* text) {
  if (note_ != nullptr) SetWindowTextW(note_, WideFromCp1251(text).c_str());
}

void JournalWindow::FocusFind() {
  if (window_ == nullptr || findEdit_ == nullptr) return;
  SetFocus(findEdit_);
  SendMessageW(findEdit_, EM_SETSEL, 0, -1);
}

// From the line after the caret (before it, backwards), round the list.
void JournalWindow::FindNext(bool backwards) {
  wchar_t typed[256] = {};
  GetWindowTextW(findEdit_, typed, 256);
  const std::wstring wanted = Lowered(typed);
  const int count = static_cast<int>(shown_.size());
  if (wanted.empty() || count == 0) return;
  const int caret = static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0));
  const int start = caret >= 0 && caret < count ? caret : (backwards ? 0 : count - 1);
  const int step = backwards ? -1 : 1;
  for (int n = 1; n <= count; ++n) {
    const int index = ((start + step * n) % count + count) % count;
    const std::uint64_t number = shown_[static_cast<std::size_t>(index)];
    if (number < firstLine_ || number - firstLine_ >= lines_.size()) continue;
    const Line& line = lines_[static_cast<std::size_t>(number - firstLine_)];
    const std::wstring whole = Lowered(line.time + L'\t' + line.kindLabel + L'\t' + line.text);
    if (whole.find(wanted) == std::wstring::npos) continue;
    SendMessageW(list_, LB_SETSEL, FALSE, -1);
    SendMessageW(list_, LB_SETSEL, TRUE, index);
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    SetNote("");
    return;
  }
  MessageBeep(MB_OK);
  SetNote(texts::kJournalNotFound);
}

void JournalWindow::SelectAll() {
  SendMessageW(list_, LB_SETSEL, TRUE, -1);
}

// The selected lines, tab-separated as shown, one a line, to the clipboard.
void JournalWindow::CopySelection() {
  const int selected = static_cast<int>(SendMessageW(list_, LB_GETSELCOUNT, 0, 0));
  if (selected <= 0) return;
  std::vector<int> indices(static_cast<std::size_t>(selected));
  SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(selected),
               reinterpret_cast<LPARAM>(indices.data()));
  std::wstring text;
  for (int index : indices) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.size()) continue;
    const std::uint64_t number = shown_[static_cast<std::size_t>(index)];
    if (number < firstLine_ || number - firstLine_ >= lines_.size()) continue;
    const Line& line = lines_[static_cast<std::size_t>(number - firstLine_)];
    text += line.time + L'\t' + line.kindLabel + L'\t' + line.text + L"\r\n";
  }
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    void* target = GlobalLock(memory);
    if (target != nullptr) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

// At the mouse (a right click on a line not selected selects it alone), or
// under the caret line for the menu key.
void JournalWindow::ShowListMenu(LPARAM lParam) {
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (at.x == -1 && at.y == -1) {
    RECT caret{};
    const int index = static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0));
    SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index < 0 ? 0 : index),
                 reinterpret_cast<LPARAM>(&caret));
    at = {caret.left + 8, caret.bottom};
    ClientToScreen(list_, &at);
  } else {
    POINT inList = at;
    ScreenToClient(list_, &inList);
    const LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(inList.x, inList.y));
    const int index = LOWORD(hit);
    if (HIWORD(hit) == 0 && SendMessageW(list_, LB_GETSEL, static_cast<WPARAM>(index), 0) <= 0) {
      SendMessageW(list_, LB_SETSEL, FALSE, -1);
      SendMessageW(list_, LB_SETSEL, TRUE, index);
      SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    }
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  const bool anySelected = SendMessageW(list_, LB_GETSELCOUNT, 0, 0) > 0;
  AppendMenuW(menu, anySelected ? MF_STRING : MF_STRING | MF_GRAYED, kCopyCommand,
              (WideFromCp1251(texts::kJournalCopy) + L"\tCtrl+C").c_str());
  AppendMenuW(menu, MF_STRING, kSelectAllCommand,
              (WideFromCp1251(texts::kJournalSelectAll) + L"\tCtrl+A").c_str());
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyCommand) CopySelection();
  if (chosen == kSelectAllCommand) SelectAll();
}

LRESULT CALLBACK JournalWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR /*id*/, DWORD_PTR data) {
  auto* self = reinterpret_cast<JournalWindow*>(data);
  if (message == WM_KEYDOWN && ControlDown()) {
    switch (wParam) {
      case 'C':
        self->CopySelection();
        return 0;
      case 'A':
        self->SelectAll();
        return 0;
      case 'F':
        self->FocusFind();
        return 0;
      default:
        break;
    }
  }
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  // The titles follow the list's horizontal scroll.
  if (message == WM_HSCROLL || message == WM_MOUSEHWHEEL ||
      (message == WM_KEYDOWN &&
       (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END))) {
    self->PlaceTitles();
  }
  return result;
}

LRESULT CALLBACK JournalWindow::FindProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR /*id*/, DWORD_PTR data) {
  auto* self = reinterpret_cast<JournalWindow*>(data);
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    self->FindNext(GetKeyState(VK_SHIFT) < 0);
    return 0;
  }
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    SetFocus(self->list_);
    return 0;
  }
  if (message == WM_KEYDOWN && ControlDown() && wParam == 'F') {
    self->FocusFind();
    return 0;
  }
  // Enter and Escape leave no character (and no beep) in the field.
  if (message == WM_CHAR && (wParam == L'\r' || wParam == 0x1B)) return 0;
  return DefSubclassProc(edit, message, wParam, lParam);
}
