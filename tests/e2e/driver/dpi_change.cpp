/*
 * Sends WM_DPICHANGED into another process and reports as JSON how the window there reacted. Both
 * answers go through SendDpiChanged, which places the suggested rectangle in the receiver's memory
 * for the length of one send. For the main window the controls are then compared with the scaled
 * table; for another top-level window the frame is read before and after. Since the send waits for
 * the handler, the geometry read after it is the result of the change.
 */
#include "dpi_change.h"

#include "screen/control_indices.h"
#include "screen/control_scale.h"
#include "text_fit.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED

}  // namespace

// The receiver follows lParam as a pointer in its own address space, so the address of a local
// RECT would mean nothing there. False when the process cannot be opened, the memory cannot be had
// or written, or the send fails.
bool SendDpiChanged(const OrbWindow& orb, HWND target, int dpi, const RECT& suggested) {
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, orb.ProcessId());
  if (process == nullptr) return false;
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool sent = false;
  if (remote != nullptr &&
      WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
    // Horizontal and vertical resolution travel in the two words of wParam: 144 gives 0x00900090.
    const WPARAM both = MAKEWPARAM(dpi, dpi);
    sent = SendWithTimeout(target, kDpiChangedMessage, both, reinterpret_cast<LPARAM>(remote));
  }
  // Also reached when the write failed; MEM_RELEASE requires a size of 0.
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return sent;
}

namespace {

// A control without a window is passed over and so lowers the count; full agreement gives
// kControlCount.
int ControlsAtScaledBoxes(const OrbWindow& orb, int dpi) {
  int matching = 0;
  for (int index = 0; index < kControlCount; ++index) {
    const HWND control = orb.Control(index);
    if (control == nullptr) continue;
    RECT rect{};
    GetWindowRect(control, &rect);
    // Treats the RECT as two points and turns screen coordinates into the main window's client
    // coordinates, in which the boxes are given.
    MapWindowPoints(HWND_DESKTOP, orb.Main(), reinterpret_cast<POINT*>(&rect), 2);
    const ControlBox box = ScaledControlBox(index, dpi);
    // A drop-down list reports the height of its closed box.
    const bool list = index == ctl::kDeviceList;
    if (rect.left == box.x && rect.top == box.y && rect.right - rect.left == box.width &&
        (list || rect.bottom - rect.top == box.height)) {
      ++matching;
    }
  }
  return matching;
}

}  // namespace

std::string DpiChangedAnswer(const OrbWindow& orb, int dpi) {
  RECT frame{};
  GetWindowRect(orb.Main(), &frame);
  if (!SendDpiChanged(orb, orb.Main(), dpi, frame)) return "{\"ok\":false,\"error\":\"not sent\"}";
  RECT client{};
  GetClientRect(orb.Main(), &client);
  return "{\"ok\":true,\"at_scaled_boxes\":" + std::to_string(ControlsAtScaledBoxes(orb, dpi)) +
         ",\"client\":{\"width\":" + std::to_string(client.right) +
         ",\"height\":" + std::to_string(client.bottom) + "}}";
}

namespace {

struct TopWindowSearch {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

// The process check keeps out a window of the same class in another running copy. FALSE ends the
// enumeration at the first match; otherwise found stays null.
BOOL CALLBACK TopWindowOfClass(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<TopWindowSearch*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId == search->processId && lstrcmpW(name, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring WideOfAscii(const char* text) {
  return std::wstring(text, text + lstrlenA(text));
}

// An empty result stands for an unknown kind, which the caller tests.
std::wstring ClassOfKind(const std::string& kind) {
  if (kind == "trends") return WideOfAscii(shell_names::kTrendWindowClass);
  if (kind == "help") return WideOfAscii(shell_names::kHelpWindowClass);
  if (kind == "journal") return shell_names::kJournalWindowClass;
  if (kind == "alarms") return shell_names::kAlarmWindowClass;
  if (kind == "rounds") return shell_names::kRoundWindowClass;
  return std::wstring();
}

// Starts with a comma, so it can only follow an earlier JSON member.
std::string Box(const char* name, const RECT& r) {
  return std::string(",\"") + name + "\":{\"x\":" + std::to_string(r.left) +
         ",\"y\":" + std::to_string(r.top) + ",\"width\":" + std::to_string(r.right - r.left) +
         ",\"height\":" + std::to_string(r.bottom - r.top) + "}";
}

}  // namespace

std::string WindowDpiChangedAnswer(const OrbWindow& orb, const std::string& kind, int dpi, int x,
                                   int y) {
  const std::wstring className = ClassOfKind(kind);
  if (className.empty()) return "{\"ok\":false,\"error\":\"unknown window kind\"}";
  TopWindowSearch search{orb.ProcessId(), className.c_str(), nullptr};
  EnumWindows(&TopWindowOfClass, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return "{\"ok\":false,\"error\":\"no such window\"}";
  const HWND window = search.found;
  // Moved before anything is measured, because the window's own resolution may depend on the
  // monitor it lies on.
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT frame{};
  GetWindowRect(window, &frame);
  const int was = DpiOfWindow(window);
  const RECT before = frame;
  RECT suggested = frame;
  // The upper left corner stays and the size is scaled with rounding: 800 wide at 96 becomes 1200
  // at 144. A resolution read as 0 counts as 96, which avoids dividing by zero.
  suggested.right = frame.left + MulDiv(frame.right - frame.left, dpi, was > 0 ? was : 96);
  suggested.bottom = frame.top + MulDiv(frame.bottom - frame.top, dpi, was > 0 ? was : 96);
  if (!SendDpiChanged(orb, window, dpi, suggested)) {
    return "{\"ok\":false,\"error\":\"not sent\"}";
  }
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return "{\"ok\":true" + Box("before", before) + Box("suggested", suggested) +
         Box("frame", frame) + Box("work", monitor.rcWork) + "}";
}
