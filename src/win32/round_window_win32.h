// The round window, "Обход": a top-level window of the program with the
// sites (a check box each and the last result), the round's buttons and
// state, its three settings, and the editing, import and export of the
// sites. F5 (in any window of the program) and the main window's system menu
// open it; a second F5 brings it to the front. It reads and drives the
// round through the adapter and holds no state of the round itself.
#pragma once
#include <windows.h>
// The common controls' header needs the declarations of windows.h first.
#include <commctrl.h>

#include <cstdint>

#include "app/round_adapter.h"

class RoundWindow {
 public:
  explicit RoundWindow(RoundAdapter& round) : round_(round) {}
  RoundWindow(const RoundWindow&) = delete;
  RoundWindow& operator=(const RoundWindow&) = delete;
  ~RoundWindow() { Destroy(); }

  void ShowInFront(HINSTANCE instance);
  void Destroy();
  // At the program's close: left for the process end, inert from now.
  void LeaveToProcessEnd();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClassOnce(HINSTANCE instance);
  void CreateControls(HINSTANCE instance);
  HWND AddControl(const wchar_t* type, const char* utf8Text, DWORD style, int id);
  void Layout();
  // The list and the state again, when the round changed since last time.
  void Refresh(bool always);
  void FillList();
  void OnCommand(int id);
  void OnListNotify(const NMHDR& header);
  LRESULT PaintRow(NMLVCUSTOMDRAW& draw);
  void ApplySettings();
  void EditSite(int id);
  void ImportSites();
  void ExportSites();
  void ShowRefusal(const SiteBookRefusal& refusal);
  void Tell(const char* utf8Text);

  RoundAdapter& round_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  HWND status_ = nullptr;
  HWND start_ = nullptr;
  HWND stop_ = nullptr;
  HWND stay_ = nullptr;
  HWND everyHours_ = nullptr;
  HWND retryMinutes_ = nullptr;
  HWND retries_ = nullptr;
  HWND siteLine_ = nullptr;
  HFONT font_ = nullptr;
  std::uint64_t shown_ = 0;
  bool filling_ = false;  // the list's own changes are not the operator's
};
