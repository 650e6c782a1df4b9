// The one window procedure of the program's windows, each owned by an
// object handed over as CreateWindowExW's last parameter. WM_NCCREATE ties
// the object to its window (GWLP_USERDATA); WM_NCDESTROY, a window's last
// message, unties it once the object has seen it, so that nothing reaches an
// object after its window is gone. Between the two, every message goes to
// Owner::WindowMessage(window, message, wParam, lParam); before, after and
// once untied, to the default procedure. An owner class names the procedure
// its friend: `template <class> friend LRESULT CALLBACK OwnedWindowProc(...)`.
#pragma once
#include <windows.h>

// Sends the window's further messages to the default procedure: for an
// owner that lets go of its window before the window is destroyed.
inline void UntieWindow(HWND window) {
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

template <class Owner>
LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = owner->WindowMessage(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) UntieWindow(window);
  return result;
}
