/*
 * Reads and operates the program's help window from another process, through window messages and
 * real mouse and key input. The state and click functions look the window up afresh by process and
 * class, so no handle is kept between commands. Its text control is told apart from the contents
 * list by not being the list. Questions to those controls go out with a time-out, so a hung
 * program cannot block the driver. Both clicks work out a screen point from the control's own
 * answers and share one routine, which refuses unless the expected control lies under the cursor.
 */
#include "help_window.h"

#include <cstdio>
#include <vector>

#include "text_codec.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

// Milliseconds between press and release, for the F1 key and the mouse button alike.
constexpr DWORD kKeyPauseMs = 30;

// Carries the process to match into EnumWindows and the result out. `first` must start null and
// `count` at 0, since the callback tests one and adds to the other.
struct HelpSearch {
  DWORD processId;
  HWND first;
  int count;
};

BOOL CALLBACK CountHelpWindow(HWND window, LPARAM search) {
  HelpSearch& help = *reinterpret_cast<HelpSearch*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == help.processId && HasClass(window, shell_names::kHelpWindowClass)) {
    if (help.first == nullptr) help.first = window;
    ++help.count;
  }
  // Goes on after a match, so that a second help window shows up in the count while `first` keeps
  // the earlier one.
  return TRUE;
}

// Gives null and a count of 0 when none is found. Visibility is not tested, so a hidden help
// window counts too. `count` may be null.
HWND FindHelp(const OrbWindow& orb, int* count) {
  HelpSearch search{orb.ProcessId(), nullptr, 0};
  EnumWindows(CountHelpWindow, reinterpret_cast<LPARAM>(&search));
  if (count != nullptr) *count = search.count;
  return search.first;
}

// The contents list and the text control of the help window.
void HelpChildren(HWND help, HWND& contents, HWND& text) {
  contents = FindWindowExA(help, nullptr, "LISTBOX", nullptr);
  text = nullptr;
  for (HWND child = GetWindow(help, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // The text control is whichever child is not the list; with several such children the last in
    // Z order wins.
    if (child != contents) text = child;
  }
}

// Asks for the length first, then the text. Returns false, leaving `text` as it was, when either
// message gets no answer in time.
bool ReadWideText(HWND window, std::wstring& text) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs,
                           &length)) {
    return false;
  }
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                           kReplyTimeoutMs, &copied)) {
    return false;
  }
  // The reported length may exceed the real one, so the number of characters actually copied
  // decides.
  text.assign(buffer.data(), copied);
  return true;
}

std::wstring Utf8ToWide(const std::string& utf8) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here. The explicit size
  // keeps a terminator out of the result.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

// `where` is in screen coordinates, and `root` is the top-level window that holds `target`.
bool ClickAt(HWND root, HWND target, POINT where, std::string& error) {
  SetForegroundWindow(root);
  if (!SetCursorPos(where.x, where.y)) {
    error = "cannot move the cursor";
    return false;
  }
  // Real input goes to whatever lies under the cursor, so the hit must be the target itself; this
  // also stops a point outside the control.
  if (WindowFromPoint(where) != target) {
    error = "covered by another window";
    return false;
  }
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input[0], sizeof(INPUT));
  Sleep(kKeyPauseMs);
  SendInput(1, &input[1], sizeof(INPUT));
  SendWithTimeout(root, WM_NULL, 0, 0);
  return true;
}

}  // namespace

std::string HelpWindowState(const OrbWindow& orb) {
  int count = 0;
  const HWND help = FindHelp(orb, &count);
  std::string answer = "{\"ok\":true,\"open\":";
  answer += help != nullptr ? "true" : "false";
  answer += ",\"count\":" + std::to_string(count);
  // A closed window is still an "ok" answer, which ends after "open" and "count".
  if (help == nullptr) return answer + "}";
  answer += ",\"window\":" + std::to_string(reinterpret_cast<UINT_PTR>(help));
  answer += ",\"foreground\":";
  answer += GetForegroundWindow() == help ? "true" : "false";
  RECT frame{};
  GetWindowRect(help, &frame);
  answer += ",\"frame\":{\"x\":" + std::to_string(frame.left) +
            ",\"y\":" + std::to_string(frame.top) +
            ",\"width\":" + std::to_string(frame.right - frame.left) +
            ",\"height\":" + std::to_string(frame.bottom - frame.top) + "}";
  std::string title;
  ReadWindowText(help, title);
  answer += ",\"title\":";
  AppendJsonString(answer, title);
  HWND contents = nullptr;
  HWND text = nullptr;
  HelpChildren(help, contents, text);
  answer += ",\"contents\":[";
  DWORD_PTR entries = 0;
  SendMessageTimeoutW(contents, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &entries);
  for (DWORD_PTR i = 0; i < entries; ++i) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(contents, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &length);
    // One more than the length leaves room for the terminator. The zero fill makes an entry that
    // got no answer an empty string, so later entries keep their positions.
    std::vector<wchar_t> entry(length + 1, L'\0');
    SendMessageTimeoutW(contents, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data()),
                        SMTO_ABORTIFHUNG, kReplyTimeoutMs, nullptr);
    if (i > 0) answer += ',';
    AppendJsonWide(answer, std::wstring(entry.data()));
  }
  DWORD_PTR selected = 0;
  SendMessageTimeoutW(contents, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &selected);
  // The signed cast turns LB_ERR into -1, the answer when no entry is selected.
  answer +=
      "],\"selected\":" + std::to_string(static_cast<long long>(static_cast<LRESULT>(selected)));
  std::wstring page;
  ReadWideText(text, page);
  answer += ",\"text\":";
  AppendJsonWide(answer, page);
  return answer + "}";
}

bool PressF1(const OrbWindow& orb, int index, std::string& error) {
  const DWORD self = GetCurrentThreadId();
  // SetFocus works only on windows of the caller's own input queue, so the two threads' queues are
  // joined while the focus moves and parted before the key is sent.
  const bool attached = AttachThreadInput(self, orb.ThreadId(), TRUE) != 0;
  SetForegroundWindow(orb.Main());
  if (index >= 0) SetFocus(orb.Control(index));
  if (attached) AttachThreadInput(self, orb.ThreadId(), FALSE);
  // SendInput delivers to the foreground window, and Windows may refuse SetForegroundWindow;
  // without this test F1 could reach another program.
  if (GetForegroundWindow() != orb.Main()) {
    error = "the main window is not in front";
    return false;
  }
  INPUT input[2] = {};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = VK_F1;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &input[0], sizeof(INPUT));
  Sleep(kKeyPauseMs);
  SendInput(1, &input[1], sizeof(INPUT));
  SendWithTimeout(orb.Main(), WM_NULL, 0, 0);
  return true;
}

bool ClickContentsEntry(const OrbWindow& orb, int position, std::string& error) {
  const HWND help = FindHelp(orb, nullptr);
  if (help == nullptr) {
    error = "no help window";
    return false;
  }
  HWND contents = nullptr;
  HWND text = nullptr;
  HelpChildren(help, contents, text);
  DWORD_PTR height = 0;
  DWORD_PTR top = 0;
  DWORD_PTR entries = 0;
  SendMessageTimeoutW(contents, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &height);
  SendMessageTimeoutW(contents, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &top);
  SendMessageTimeoutW(contents, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &entries);
  // Entries scrolled off above are refused here, as are negative positions. An entry below the
  // visible part passes and is left to the hit test in ClickAt.
  if (position < static_cast<int>(top) || position >= static_cast<int>(entries) || height == 0) {
    error = "no such entry in view";
    return false;
  }
  RECT client{};
  GetClientRect(contents, &client);
  // Vertical middle of the entry, counted from the first one in view: position 5 with top 2 and
  // height 16 gives 3 * 16 + 8 = 56.
  POINT where{client.right / 2,
              static_cast<LONG>((static_cast<DWORD_PTR>(position) - top) * height + height / 2)};
  ClientToScreen(contents, &where);
  return ClickAt(help, contents, where, error);
}

bool ClickHelpJump(const OrbWindow& orb, const std::string& label, std::string& error) {
  const HWND help = FindHelp(orb, nullptr);
  if (help == nullptr) {
    error = "no help window";
    return false;
  }
  HWND contents = nullptr;
  HWND text = nullptr;
  HelpChildren(help, contents, text);
  std::wstring page;
  if (!ReadWideText(text, page)) {
    error = "no answer";
    return false;
  }
  const std::wstring wanted = Utf8ToWide(label);
  const std::size_t found = page.find(wanted);
  // An empty label has to be refused by itself, since find reports it at position 0.
  if (wanted.empty() || found == std::wstring::npos) {
    error = "no such text on the page";
    return false;
  }
  // The control counts a paragraph end as one character; its text has "\r\n".
  std::size_t index = found + wanted.size() / 2;
  // Takes off one for each "\r\n" lying wholly before the label. A label of 4 characters found at
  // 7 after one paragraph end gives 7 + 2 - 1 = 8, its third character in the control's count.
  for (std::size_t i = 0; i + 1 < found; ++i) {
    if (page[i] == L'\r' && page[i + 1] == L'\n') --index;
  }
  DWORD_PTR packed = 0;
  // With a character index in place of a point, the control answers with
  // the position packed in its result.
  if (!SendMessageTimeoutW(text, EM_POSFROMCHAR, index, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs,
                           &packed)) {
    error = "no answer";
    return false;
  }
  // The position is the character's upper left corner, so 6 pixels are added to get down into the
  // line. The casts to short keep negative coordinates of text scrolled out of view.
  POINT where{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed)) + 6};
  ClientToScreen(text, &where);
  return ClickAt(help, text, where, error);
}
