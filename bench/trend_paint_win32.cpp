// The repaint of an 8-hour trend: the trend window over a full ring (14,400
// samples, one every 2 s, ending now) with steps, spikes, gaps and marks,
// shown at its default size and at a wide size, repainted again and again.
// Prints the time of a whole repaint (copy of the ring, columns, GDI into
// the off-screen bitmap and the copy to the screen) and of the copy of the
// ring alone; then past sessions of 8 hours and of 30 days (1,264,390 rows)
// opened from their records (read on the window's loading thread) up to the
// first paint of the record, with the longest time the window kept a
// message waiting meanwhile, and the 30-day record's repaints whole, for the
// mouse and after a zoom. Asserts nothing.
//   trendpaint.exe [REPAINTS]   (default 100)
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/session_record.h"
#include "records/trend_store.h"
#include "win32/clock_win32.h"
#include "win32/trend_window_win32.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Fill(TrendStore& store, std::int64_t endMs) {
  unsigned noise = 12345;
  const auto random = [&noise] {
    noise = noise * 1103515245u + 12345u;
    return static_cast<float>((noise >> 16) & 0x7FFF) / 32768.0f - 0.5f;
  };
  for (std::size_t i = 0; i < kTrendCapacity; ++i) {
    const double minutes = static_cast<double>(i) * 2.0 / 60.0;
    Measurements m;
    m.p1 = 12.0f + 0.05f * random();
    m.p2 = static_cast<float>(5.5 + 0.4 * std::sin(minutes / 20.0) + 0.02 * random());
    if (i % 2000 == 1000) m.p2 = 9.0f;  // a spike of one sample
    m.flow = static_cast<float>(140 + 30 * std::sin(minutes / 45.0) + random());
    m.temperature = static_cast<float>(15 + 2 * std::sin(minutes / 120.0));
    m.svrlActual = static_cast<std::uint16_t>(50 + 20 * std::sin(minutes / 30.0));
    m.mode = (i / 3000) % 2 == 0 ? 3 : 1;
    m.valveBits = static_cast<std::uint8_t>(m.svrlActual & 0x3F);
    m.failureCode = (i / 1700) % 5 == 0 ? 5 : 0;
    if (i % 4000 == 3999) store.MarkGap();
    store.Append(SampleOf(endMs - static_cast<std::int64_t>(kTrendCapacity - i) * 2000, m));
  }
}

// A session record of `rows` rows, one every 2 s up to `endMs`, beside the
// program, as the record writer writes it; gives its path.
std::string WriteRecord(const char* name, std::size_t rows, std::int64_t endMs) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::string();
  char line[kRecordLineCapacity];
  std::fwrite(line, 1, FormatRecordHeader(line, sizeof line), file);
  for (std::size_t i = 0; i < rows; ++i) {
    RecordRow row;
    row.time = WallTime{endMs - static_cast<std::int64_t>(rows - i) * 2000, 180};
    const double minutes = static_cast<double>(i) * 2.0 / 60.0;
    row.values.p1 = 12.0f;
    row.values.p2 = static_cast<float>(5.5 + 0.4 * std::sin(minutes / 20.0));
    row.values.flow = static_cast<float>(140 + 30 * std::sin(minutes / 45.0));
    row.values.temperature = 15.5f;
    row.values.svrlActual = static_cast<std::uint16_t>(50 + 20 * std::sin(minutes / 30.0));
    row.values.mode = (i / 3000) % 2 == 0 ? 3 : 1;
    row.values.failureCode = (i / 1700) % 5 == 0 ? 5 : 0;
    row.mains = (i / 5000) % 7 == 0 ? 1 : 0;
    std::fwrite(line, 1, FormatRecordRow(row, line, sizeof line), file);
  }
  std::fclose(file);
  return path;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

double Seconds() {
  return Now() / 1000.0;
}

// Opens the record in the window and pumps its messages until it is shown
// and painted: gives the time to that first paint, and in *longestWaitMs
// the longest a message waited for the window meanwhile (one pump's work).
double OpenAndPaint(TrendWindow& window, const std::string& path, double* longestWaitMs) {
  const double start = Now();
  window.ShowRecord(GetModuleHandleA(nullptr), path);
  double longest = 0;
  for (;;) {
    const double before = Now();
    Pump();
    longest = std::max(longest, Now() - before);
    if (!window.Loading()) break;
    Sleep(1);
  }
  InvalidateRect(window.Handle(), nullptr, FALSE);
  UpdateWindow(window.Handle());
  if (longestWaitMs != nullptr) *longestWaitMs = longest;
  return Now() - start;
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void Report(const char* what, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("%-44s %4zu times: mean %.2f ms, median %.2f ms, largest %.2f ms\n", what,
              times.size(), sum / static_cast<double>(times.size()), times[times.size() / 2],
              times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  Win32Clock clock;
  TrendStore store;
  Fill(store, clock.Now().unixMs);
  TrendWindow window(store, clock);
  window.ShowInFront(GetModuleHandleW(nullptr));
  if (window.Handle() == nullptr) {
    std::printf("no trend window\n");
    return 1;
  }
  window.SetSpanIndex(2);  // 8 hours
  Pump();

  const int sizes[][2] = {{880, 620}, {1000, 740}};
  for (const auto& size : sizes) {
    SetWindowPos(window.Handle(), nullptr, 0, 0, size[0], size[1], SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT client;
    GetClientRect(window.Handle(), &client);
    std::vector<double> times;
    for (int i = 0; i < repaints; ++i) {
      const double start = Now();
      InvalidateRect(window.Handle(), nullptr, FALSE);
      UpdateWindow(window.Handle());
      times.push_back(Now() - start);
      Pump();
    }
    char what[96];
    std::snprintf(what, sizeof what, "repaint of 8 h, client %ldx%ld", client.right, client.bottom);
    Report(what, times);
  }
  TrendSnapshot snapshot;
  std::vector<double> copies;
  for (int i = 0; i < repaints; ++i) {
    const double start = Now();
    store.CopyTo(snapshot);
    copies.push_back(Now() - start);
  }
  Report("copy of the ring (the poll thread's wait)", copies);

  // Past sessions: read alone, then opened and drawn in the window.
  struct PastSession {
    const char* what;
    const char* file;
    std::size_t rows;
    int opens;
  };
  const PastSession sessions[] = {
      {"an 8-hour record (14,400 rows)", "orb-bench-8h.csv", kTrendCapacity, 20},
      {"a 30-day record (1,264,390 rows)", "orb-bench-30d.csv", 1264390, 3},
  };
  for (const PastSession& session : sessions) {
    const double writeStart = Seconds();
    const std::string record = WriteRecord(session.file, session.rows, clock.Now().unixMs);
    if (record.empty()) continue;
    std::printf("(%s written in %.1f s)\n", session.what, Seconds() - writeStart);
    const int opens = std::min(repaints, session.opens);
    std::vector<double> reads, shown, waits;
    for (int i = 0; i < opens; ++i) {
      double start = Now();
      const RecordReading reading = ReadRecordFile(record);
      reads.push_back(Now() - start);
      if (reading.rows.size() != session.rows)
        std::printf("record read: %zu rows\n", reading.rows.size());
      double longest = 0;
      shown.push_back(OpenAndPaint(window, record, &longest));
      waits.push_back(longest);
      if (i + 1 < opens) {
        window.ShowLive();
        Pump();
      }
    }
    char what[96];
    std::snprintf(what, sizeof what, "read of %s", session.what);
    Report(what, reads);
    std::snprintf(what, sizeof what, "open to first paint of %s", session.what);
    Report(what, shown);
    Report("  the longest a message waited meanwhile", waits);
    if (session.rows > kTrendCapacity) {
      // Ctrl and the wheel out to the whole record, then in and out again: a
      // repaint that builds the columns after each zoom, and one for the
      // mouse alone, which keeps them.
      RECT client;
      GetClientRect(window.Handle(), &client);
      POINT middle = {client.right / 2, client.bottom / 3};
      ClientToScreen(window.Handle(), &middle);
      const LPARAM at = MAKELPARAM(middle.x, middle.y);
      for (int i = 0; i < 12; ++i) {
        SendMessageW(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), at);
      }
      std::vector<double> built, kept;
      for (int i = 0; i < std::min(repaints, 20); ++i) {
        const short turn = static_cast<short>(i % 2 == 0 ? WHEEL_DELTA : -WHEEL_DELTA);
        SendMessageW(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, turn), at);
        double start = Now();
        Repaint(window.Handle());
        built.push_back(Now() - start);
        // The mouse moved over the plots: the cursor and the read-out of the
        // sample under it, over the columns kept.
        const int x = client.right / 4 + i * client.right / 40;
        SendMessageW(window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, client.bottom / 3));
        start = Now();
        Repaint(window.Handle());
        kept.push_back(Now() - start);
      }
      Report("repaint of 30 days (whole, half) after a zoom", built);
      Report("repaint of 30 days for the mouse, with its read-out", kept);
    }
    window.ShowLive();
    Pump();
    std::remove(record.c_str());
  }
  window.Destroy();
  return 0;
}
