/*
 * Finds the round window among the top-level windows and reports it as one JSON object. Both
 * public functions look the window up afresh, so no handle is kept from one command to the next. A
 * click ends by reading the state again, so its answer has the same form as a plain state query.
 */
#include "round_window.h"

#include <cstdio>
#include <string>

#include "text_codec.h"
#include "win32/round_window_ids.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

// Carries the wanted process id into the enumeration and the window found back out.
struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK RoundOfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  // Both process and class must match, so a window of another running instance is passed over.
  if (processId == search->processId && std::wstring(name) == shell_names::kRoundWindowClass) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindRoundWindow(const OrbWindow& orb) {
  Search search{orb.ProcessId(), nullptr};
  EnumWindows(&RoundOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives at most 255 characters. The buffer starts zeroed and the wait is limited, so a missing
// control yields an empty text and a hung program cannot block the driver for good.
std::wstring TextOfChild(HWND window, int id) {
  wchar_t text[256] = {};
  SendMessageTimeoutW(GetDlgItem(window, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, kReplyTimeoutMs, nullptr);
  return text;
}

// A button that does not exist reads as "false", the same as a disabled one.
const char* EnabledOf(HWND window, int id) {
  return IsWindowEnabled(GetDlgItem(window, id)) ? "true" : "false";
}

}  // namespace

std::string RoundWindowState(const OrbWindow& orb) {
  const HWND round = FindRoundWindow(orb);
  if (round == nullptr) return "{\"ok\":true,\"open\":false}";
  RECT frame{};
  GetWindowRect(round, &frame);
  std::string answer = "{\"ok\":true,\"open\":true,\"frame\":{\"x\":" + std::to_string(frame.left) +
                       ",\"y\":" + std::to_string(frame.top) +
                       ",\"width\":" + std::to_string(frame.right - frame.left) +
                       ",\"height\":" + std::to_string(frame.bottom - frame.top) + "},\"status\":";
  AppendJsonWide(answer, TextOfChild(round, round_ids::kStatus));
  answer += std::string(",\"start\":") + EnabledOf(round, round_ids::kStart);
  answer += std::string(",\"stop\":") + EnabledOf(round, round_ids::kStop);
  answer += std::string(",\"stay\":") + EnabledOf(round, round_ids::kStay);
  return answer + "}";
}

std::string ClickRoundButton(const OrbWindow& orb, int id) {
  const HWND round = FindRoundWindow(orb);
  if (round == nullptr) return "{\"ok\":false,\"error\":\"no round window\"}";
  // Posted, not sent, so the driver does not wait for the click's handler. The pause gives the
  // program time to act before the state is read.
  PostMessageW(GetDlgItem(round, id), BM_CLICK, 0, 0);
  Sleep(200);
  return RoundWindowState(orb);
}
