#include "dpi_change.h"

#include "screen/control_indices.h"
#include "screen/control_scale.h"
#include "window_reads.h"

namespace {

constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED

}  // namespace

bool SendDpiChanged(const OrbWindow& orb, HWND target, int dpi, const RECT& suggested) {
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, orb.ProcessId());
  if (process == nullptr) return false;
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool sent = false;
  if (remote != nullptr &&
      WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
    const WPARAM both = MAKEWPARAM(dpi, dpi);
    sent = SendWithTimeout(target, kDpiChangedMessage, both, reinterpret_cast<LPARAM>(remote));
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return sent;
}

namespace {

int ControlsAtScaledBoxes(const OrbWindow& orb, int dpi) {
  int matching = 0;
  for (int index = 0; index < kControlCount; ++index) {
    const HWND control = orb.Control(index);
    if (control == nullptr) continue;
    RECT rect{};
    GetWindowRect(control, &rect);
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
