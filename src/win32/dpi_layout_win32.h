// The main window's layout at its display's resolution: the 142 controls
// where the control table puts them at 96 DPI, scaled by dpi / 96, in the
// dialog font of that resolution, the status bar and the window's size with
// them; again on every WM_DPICHANGED (the window moved to another monitor,
// or the display's scale changed).
#pragma once
#include <windows.h>

#include "win32/controls_win32.h"

class DpiLayout {
 public:
  // The window's outer size at 96 DPI.
  DpiLayout(int layoutWidth, int layoutHeight)
      : layoutWidth_(layoutWidth), layoutHeight_(layoutHeight) {}
  DpiLayout(const DpiLayout&) = delete;
  DpiLayout& operator=(const DpiLayout&) = delete;
  ~DpiLayout();

  // At creation, once the controls exist. At 96 DPI in the stock font it
  // leaves everything as created.
  void Apply(HWND window, Win32Controls& controls);
  // WM_DPICHANGED: `dpi` from its wParam, `suggested` its lParam's rectangle,
  // whose position the window takes.
  void OnDpiChanged(HWND window, Win32Controls& controls, int dpi, const RECT& suggested);
  // WM_DESTROY: the controls go back to the stock font before the font of
  // the layout is deleted.
  void Release(HWND window, Win32Controls& controls);

  int Dpi() const { return dpi_; }

 private:
  void LayOut(HWND window, Win32Controls& controls, int dpi, POINT position);
  void UseFontFor(HWND window, Win32Controls& controls, int dpi);
  void MoveControls(Win32Controls& controls);
  // The entry fields' margins in the layout at 96 DPI; each layout sets
  // them in proportion (rounded down), since the margins a field takes from
  // a larger font may grow more than the font does.
  void TakeLayoutMargins(Win32Controls& controls);
  void SetFieldMargins(Win32Controls& controls);
  void SizeWindow(HWND window, POINT position);

  int layoutWidth_;
  int layoutHeight_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  bool ownedFont_ = false;
  WORD leftMargins_[kControlCount] = {};
  WORD rightMargins_[kControlCount] = {};
};
