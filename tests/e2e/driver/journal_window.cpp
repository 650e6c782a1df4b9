#include "journal_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "window_reads.h"
#include "win32/shell_names.h"

namespace {

struct Search {
  DWORD processId;
  HWND found;
  const wchar_t* className;
};

BOOL CALLBACK JournalOfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId == search->processId && std::wstring(name) == search->className) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

void AppendWide(std::string& out, const std::wstring& text) {
  out += '"';
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  out += '"';
}

}  // namespace

std::string JournalWindowState(const OrbWindow& orb) {
  return ListWindowState(orb, shell_names::kJournalWindowClass);
}

HWND FindProgramWindow(const OrbWindow& orb, const wchar_t* className) {
  Search search{orb.ProcessId(), nullptr, className};
  EnumWindows(&JournalOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string ListWindowState(const OrbWindow& orb, const wchar_t* className) {
  const HWND journal = FindProgramWindow(orb, className);
  if (journal == nullptr) return "{\"ok\":true,\"open\":false}";
  std::string answer = "{\"ok\":true,\"open\":true,\"foreground\":";
  answer += GetForegroundWindow() == journal ? "true" : "false";
  wchar_t title[128] = {};
  GetWindowTextW(journal, title, 128);
  answer += ",\"title\":";
  AppendWide(answer, title);
  RECT frame{};
  GetWindowRect(journal, &frame);
  answer += ",\"frame\":{\"x\":" + std::to_string(frame.left) + ",\"y\":" + std::to_string(frame.top) +
            ",\"width\":" + std::to_string(frame.right - frame.left) +
            ",\"height\":" + std::to_string(frame.bottom - frame.top) + "}";
  const HWND list = FindWindowExW(journal, nullptr, L"LISTBOX", nullptr);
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
    AppendWide(answer, std::wstring(line.data()));
  }
  return answer + "]}";
}
