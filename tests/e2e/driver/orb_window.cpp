#include "orb_window.h"

#include "screen/control_scale.h"
#include "win32/dpi_win32.h"

namespace {

constexpr char kMainClass[] = "OrbClass";
constexpr char kStatusBarClass[] = "msctls_statusbar32";
constexpr int kMaxChildren = 512;

struct ChildList {
  HWND windows[kMaxChildren];
  int count = 0;
};

ChildList DirectChildrenInZOrder(HWND parent) {
  ChildList list;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr && list.count < kMaxChildren;
       child = GetWindow(child, GW_HWNDNEXT)) {
    list.windows[list.count++] = child;
  }
  return list;
}

RECT ClientRectInParent(HWND child, HWND parent) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The table's box at the window's resolution. A drop-down list reports the
// height of its closed box, not the table's height of the open list, so only
// its position and width are compared.
bool MatchesRow(HWND child, HWND parent, int index, int dpi) {
  const ControlRow& row = ControlTableRow(index);
  if (!HasClass(child, ControlClassName(row.controlClass))) return false;
  const RECT rect = ClientRectInParent(child, parent);
  const ControlBox box = ScaledControlBox(index, dpi);
  const bool sameBox =
      rect.left == box.x && rect.top == box.y && rect.right - rect.left == box.width;
  if (!sameBox) return false;
  return HasClass(child, "COMBOBOX") || rect.bottom - rect.top == box.height;
}

int ClassMatchesInOrder(const ChildList& list, bool reversed) {
  int matches = 0;
  for (int i = 0; i < kControlCount && i < list.count; ++i) {
    const HWND child = list.windows[reversed ? list.count - 1 - i : i];
    if (HasClass(child, ControlClassName(ControlTableRow(i).controlClass))) ++matches;
  }
  return matches;
}

BOOL CALLBACK CountOne(HWND window, LPARAM counter) {
  if (HasClass(window, kMainClass)) ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

}  // namespace

bool HasClass(HWND window, const char* className) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpiA(name, className) == 0;
}

int CountMainWindows() {
  int count = 0;
  EnumWindows(CountOne, reinterpret_cast<LPARAM>(&count));
  return count;
}

// The window is found by its class while it is still being created; it is
// complete once it is shown, and then all its controls are mapped.
bool OrbWindow::Find(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    main_ = FindWindowA(kMainClass, nullptr);
    if (main_ != nullptr && IsWindowVisible(main_)) {
      threadId_ = GetWindowThreadProcessId(main_, &processId_);
      MapControls();
      if (byGeometry_ + byOrder_ == kControlCount) return true;
    }
    if (GetTickCount() - start >= timeoutMs) break;
    Sleep(20);
  }
  main_ = nullptr;
  return false;
}

void OrbWindow::MapControls() {
  ChildList children = DirectChildrenInZOrder(main_);
  ChildList controls;
  statusBar_ = nullptr;
  for (int i = 0; i < children.count; ++i) {
    if (HasClass(children.windows[i], kStatusBarClass)) {
      statusBar_ = children.windows[i];
    } else {
      controls.windows[controls.count++] = children.windows[i];
    }
  }

  const int dpi = WindowDpi(main_);
  bool claimed[kMaxChildren] = {};
  byGeometry_ = 0;
  byOrder_ = 0;
  for (int index = 0; index < kControlCount; ++index) {
    controls_[index] = nullptr;
    for (int c = 0; c < controls.count; ++c) {
      if (!claimed[c] && MatchesRow(controls.windows[c], main_, index, dpi)) {
        claimed[c] = true;
        controls_[index] = controls.windows[c];
        ++byGeometry_;
        break;
      }
    }
  }

  // Controls whose rectangle was not found: take the one at the same place in
  // the creation order (the Z order, in whichever direction fits the table).
  const bool reversed = ClassMatchesInOrder(controls, true) > ClassMatchesInOrder(controls, false);
  for (int index = 0; index < kControlCount && index < controls.count; ++index) {
    const int position = reversed ? controls.count - 1 - index : index;
    if (controls_[index] == nullptr && !claimed[position]) {
      claimed[position] = true;
      controls_[index] = controls.windows[position];
      ++byOrder_;
    }
  }
}

HWND OrbWindow::Control(int index) const {
  if (index < 0 || index >= kControlCount) return nullptr;
  return controls_[index];
}

int OrbWindow::IndexOf(HWND window) const {
  if (window == nullptr) return -1;
  for (int index = 0; index < kControlCount; ++index) {
    if (controls_[index] == window) return index;
  }
  return -1;
}
