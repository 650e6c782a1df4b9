// The resources the terminal's process holds, read from outside: open
// handles, working set and threads, for the soak's samples.
#pragma once
#include <windows.h>

struct ProcessStats {
  bool ok = false;
  DWORD processId = 0;
  DWORD handles = 0;
  SIZE_T workingSetBytes = 0;
  SIZE_T privateBytes = 0;
  DWORD threads = 0;
  ULONGLONG cpuMs = 0;  // kernel and user time so far
};

// The process that owns `window`.
ProcessStats ReadProcessStats(HWND window);
