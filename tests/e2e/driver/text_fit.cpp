#include "text_fit.h"

#include "text_codec.h"
#include "win32/dpi_win32.h"
#include "window_reads.h"

namespace {

// The driver's texts are UTF-8 (ReadWindowText); measured as UTF-16.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  }
  return wide;
}

// The control's font where this process can use its handle (a stock font);
// else the program's dialog font at the window's resolution, made alike.
struct MeasuringFont {
  HFONT font = nullptr;
  bool owned = false;
  ~MeasuringFont() {
    if (owned) DeleteObject(font);
  }
};

void ChooseFont(HWND control, int dpi, MeasuringFont& chosen) {
  DWORD_PTR handle = 0;
  SendWithTimeout(control, WM_GETFONT, 0, 0, &handle);
  LOGFONTW probe;
  HFONT font = reinterpret_cast<HFONT>(handle);
  if (font != nullptr && GetObjectW(font, sizeof probe, &probe) == sizeof probe) {
    chosen.font = font;
    return;
  }
  chosen.font = CreateDialogFontForDpi(dpi, &chosen.owned);
}

SIZE Room(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  SIZE room{client.right - client.left, client.bottom - client.top};
  char name[32] = {};
  GetClassNameA(control, name, sizeof name);
  if (lstrcmpiA(name, "Button") == 0) {
    // The raised edge and the focus frame inside it, on each side.
    const int edge = GetSystemMetrics(SM_CXEDGE) + 1;
    room.cx -= 2 * edge;
    room.cy -= 2 * edge;
  } else if (lstrcmpiA(name, "Edit") == 0) {
    // The text starts after the left margin and shows up to the client's
    // edge (the right margin only keeps the caret off the edge as one types).
    DWORD_PTR margins = 0;
    SendWithTimeout(control, EM_GETMARGINS, 0, 0, &margins);
    room.cx -= LOWORD(margins);
  } else if (lstrcmpiA(name, "ComboBox") == 0) {
    room.cx -= GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
  }
  return room;
}

}  // namespace

int DpiOfWindow(HWND window) {
  return WindowDpi(window);
}

std::string TextFitAnswer(const OrbWindow& orb, int layoutDpi) {
  const int dpi = layoutDpi > 0 ? layoutDpi : WindowDpi(orb.Main());
  HDC screen = GetDC(nullptr);
  std::string answer = "{\"ok\":true,\"dpi\":" + std::to_string(dpi) + ",\"controls\":[";
  for (int index = 0; index < kControlCount; ++index) {
    const HWND control = orb.Control(index);
    std::string text;
    if (control != nullptr) ReadWindowText(control, text);
    SIZE extent{0, 0};
    SIZE room{0, 0};
    if (control != nullptr) {
      MeasuringFont font;
      ChooseFont(control, dpi, font);
      // Blanks at the end count: a static control that is too narrow for
      // them breaks its line before the last word ("P1 =  " shows "P1").
      const std::wstring wide = Wide(text);
      HGDIOBJ previous = SelectObject(screen, font.font);
      if (wide.empty()) {
        extent.cx = 0;
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        extent.cy = metrics.tmHeight;
      } else {
        GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &extent);
      }
      SelectObject(screen, previous);
      room = Room(control);
    }
    if (index > 0) answer += ',';
    answer += "{\"text\":";
    AppendJsonString(answer, text);
    answer += ",\"text_width\":" + std::to_string(extent.cx) +
              ",\"text_height\":" + std::to_string(extent.cy) +
              ",\"room_width\":" + std::to_string(room.cx) +
              ",\"room_height\":" + std::to_string(room.cy) + "}";
  }
  ReleaseDC(nullptr, screen);
  return answer + "]}";
}
