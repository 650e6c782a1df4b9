/*
 * Asks windows of another process for their text, through messages with a limit on the wait, and
 * reads a thread's keyboard focus without sending it a message.
 */
#include "window_reads.h"

#include <vector>

#include "text_codec.h"

bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result,
                     UINT timeoutMs) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                             timeoutMs, result != nullptr ? result : &ignored) != 0;
}

bool ReadWindowText(HWND window, std::string& text) {
  text.clear();
  DWORD_PTR length = 0;
  if (!SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, &length)) return false;
  // A length of 5 gives 7 elements: the text, its terminator and one spare.
  std::vector<wchar_t> buffer(length + 2, L'\0');
  DWORD_PTR copied = 0;
  if (!SendWithTimeout(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                       &copied)) {
    return false;
  }
  // Cut off if the reply claims more than the buffer holds.
  text = Utf8FromWideText(
      std::wstring(buffer.data(), copied < buffer.size() ? copied : buffer.size() - 1));
  return true;
}

HWND FocusedWindow(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
  return info.hwndFocus;
}
