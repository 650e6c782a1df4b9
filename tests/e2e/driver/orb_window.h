// The running program's main window and its 142 controls, found from the
// outside: the window by its class, the controls (which carry no
// identifiers) by class and client rectangle from the control table, with the
// creation order as the fallback.
#pragma once
#include <windows.h>

#include "screen/control_table.h"

class OrbWindow {
 public:
  // Waits up to `timeoutMs` for the main window and maps its controls.
  bool Find(DWORD timeoutMs);
  bool Alive() const { return main_ != nullptr && IsWindow(main_); }

  HWND Main() const { return main_; }
  HWND Control(int index) const;
  // Index of a control handle, -1 when it is none of the 142.
  int IndexOf(HWND window) const;
  HWND StatusBar() const { return statusBar_; }
  DWORD ThreadId() const { return threadId_; }
  DWORD ProcessId() const { return processId_; }

  int MappedByGeometry() const { return byGeometry_; }
  int MappedByOrder() const { return byOrder_; }

 private:
  void MapControls();

  HWND main_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND controls_[kControlCount] = {};
  DWORD threadId_ = 0;
  DWORD processId_ = 0;
  int byGeometry_ = 0;
  int byOrder_ = 0;
};

// Number of top-level windows of the program's class.
int CountMainWindows();

// Whether `window` is of the system class `className` (case-insensitive).
bool HasClass(HWND window, const char* className);
