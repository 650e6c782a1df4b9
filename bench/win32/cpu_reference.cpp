// The CPU benchmark's reference: the least a program with the terminal's
// shape costs under Wine. One window with a 50 ms timer whose tick does
// nothing, and one thread that sleeps 50 ms at a time. It runs until its
// window is closed or the process is ended.
#include <windows.h>

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 50;
constexpr DWORD kThreadSleepMs = 50;

DWORD WINAPI SleepingThread(LPVOID) {
  for (;;) Sleep(kThreadSleepMs);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = "OrbCpuReference";
  if (RegisterClassA(&windowClass) == 0) return 1;
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "CPU reference", WS_OVERLAPPEDWINDOW,
                                50, 10, 592, 524, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, showCommand);
  if (SetTimer(window, kTimerId, kTimerPeriodMs, nullptr) == 0) return 1;
  HANDLE thread = CreateThread(nullptr, 0, &SleepingThread, nullptr, 0, nullptr);
  if (thread == nullptr) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
