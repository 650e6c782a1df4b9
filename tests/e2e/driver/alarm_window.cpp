/*
 * Reads the state of the program's alarm and report windows as JSON and works their buttons and
 * keys from outside, for the end-to-end tests. Clicks are posted, so success means that the
 * message was queued, not that it took effect.
 */
#include "alarm_window.h"

#include <string>

#include "journal_window.h"
#include "text_codec.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

struct ButtonSearch {
  std::wstring text;
  HWND found;
};

BOOL CALLBACK ButtonOfText(HWND child, LPARAM context) {
  auto* search = reinterpret_cast<ButtonSearch*>(context);
  // A caption is cut to 127 characters here, so a longer text is never found.
  wchar_t text[128] = {};
  GetWindowTextW(child, text, 128);
  if (search->text == text) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::string AlarmWindowState(const OrbWindow& orb) {
  std::string state = ListWindowState(orb, shell_names::kAlarmWindowClass);
  DWORD_PTR flashing = 0;
  SendWithTimeout(orb.Main(), shell_names::kAlarmFlashQueryMessage, 0, 0, &flashing);
  // The new field goes inside the object: {"open":true} becomes {"open":true,"flashing":false}.
  state.pop_back();  // the closing brace
  return state + ",\"flashing\":" + (flashing != 0 ? "true" : "false") + "}";
}

bool ClickWindowButton(const OrbWindow& orb, const wchar_t* className, const std::string& text) {
  const HWND window = FindProgramWindow(orb, className);
  if (window == nullptr) return false;
  ButtonSearch search{WideFromUtf8Text(text), nullptr};
  // The return value is no guide, as a search stopped at a match also returns FALSE; `found`
  // tells.
  EnumChildWindows(window, ButtonOfText, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  return PostMessageW(search.found, BM_CLICK, 0, 0) != 0;
}

std::string ReportDialogState(const OrbWindow& orb) {
  const HWND dialog = FindProgramWindow(orb, shell_names::kReportDialogClass);
  std::string answer = "{\"ok\":true,\"open\":";
  answer += dialog != nullptr && IsWindowVisible(dialog) ? "true" : "false";
  if (dialog != nullptr) {
    RECT client{};
    GetClientRect(dialog, &client);
    answer += ",\"client\":{\"width\":" + std::to_string(client.right) +
              ",\"height\":" + std::to_string(client.bottom) + "}";
  }
  return answer + "}";
}

bool PressWithControl(const OrbWindow& orb, WORD key, std::string& error) {
  HWND target = FocusedWindow(orb.ThreadId());
  if (target == nullptr) {
    error = "no focused window";
    return false;
  }
  // SendInput goes to whichever window has the keyboard, so the target's top-level window is
  // brought forward first.
  SetForegroundWindow(GetAncestor(target, GA_ROOT));
  INPUT inputs[4] = {};
  for (INPUT& input : inputs) input.type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = VK_CONTROL;
  inputs[1].ki.wVk = key;
  inputs[2].ki.wVk = key;
  inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
  inputs[3].ki.wVk = VK_CONTROL;
  inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
  // All four events go in one call, so no other input comes between Ctrl down and Ctrl up.
  if (SendInput(4, inputs, sizeof(INPUT)) != 4) {
    error = "SendInput failed";
    return false;
  }
  return true;
}

bool AnswerNo(HWND box) {
  return PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0) != 0;
}
