// The alarm list's window, "Тревоги": a top-level window of the program with
// one row per alarm (kind, meaning, came, went, state, acknowledgement),
// unacknowledged rows standing out, and the buttons that acknowledge the
// selected alarm (also Enter) or all (also Ctrl+Enter). Its title counts the
// alarms not acknowledged. F4 (in any window of the program) and the main
// window's system menu open it; a check box keeps the operator's choice that
// it opens by itself at a new alarm.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alarms/alarm_list.h"
#include "alarms/failure_codes.h"
#include "link/clock.h"

class AlarmWindow {
 public:
  AlarmWindow(AlarmList& alarms, const FailureCodes& codes, Clock& clock)
      : alarms_(alarms), codes_(codes), clock_(clock) {}
  AlarmWindow(const AlarmWindow&) = delete;
  AlarmWindow& operator=(const AlarmWindow&) = delete;
  ~AlarmWindow() { Destroy(); }

  // Called when the window comes to the front (the main window stops
  // flashing); `opensItself` is the check box's state at start, and
  // `onOpensItself` keeps a change of it.
  void SetCallbacks(std::function<void()> onFront, std::function<void(bool)> onOpensItself);
  void SetOpensItself(bool on) { opensItself_ = on; }
  // Opens the window or brings it to the front; `activate` false shows it
  // without taking the keyboard from the window the operator works in.
  void ShowInFront(HINSTANCE instance, bool activate = true);
  bool IsOpen() const { return window_ != nullptr; }
  void Destroy();
  void LeaveToProcessEnd();

 private:
  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  bool RegisterClassOnce(HINSTANCE instance);
  void CreateChildren(HINSTANCE instance);
  void Layout();
  // The list again from the alarm list, when it has changed; the selected
  // alarm stays selected.
  void Refresh(bool always);
  void UpdateTitle(int unacknowledged);
  void AcknowledgeSelected();
  void AcknowledgeAll();
  std::string UserName() const;
  // The fonts, the row height and the layout at `dpi` (the window's).
  void UseDpi(int dpi);
  void ReleaseFonts();
  int Px(int pixelsAt96) const { return MulDiv(pixelsAt96, dpi_, 96); }
  void DrawItem(const DRAWITEMSTRUCT& item);
  void PaintHeader(HDC dc);

  AlarmList& alarms_;
  const FailureCodes& codes_;
  Clock& clock_;
  std::function<void()> onFront_;
  std::function<void(bool)> onOpensItself_;
  bool opensItself_ = false;
  HWND window_ = nullptr;
  HWND list_ = nullptr;  // LISTBOX, owner-drawn, one tab-separated row per alarm
  HWND acknowledgeButton_ = nullptr;
  HWND acknowledgeAllButton_ = nullptr;
  HWND opensItselfBox_ = nullptr;
  HFONT font_ = nullptr;
  bool fontOwned_ = false;
  HFONT boldFont_ = nullptr;
  int dpi_ = 96;
  int headerHeight_ = 20;
  bool selectNextUnacknowledged_ = false;
  std::uint64_t shownGeneration_ = ~std::uint64_t{0};
  std::vector<AlarmState> states_;  // of the rows, by index
};
