// What the event journal holds in memory as it fills: three rings' worth of
// events (3 x Journal::kKeptEvents) go through a journal, and after each
// ring the heap in use, the process's resident set and the events kept are
// printed, for short texts (a link's opening) and for texts at the capacity
// of an event. The ring is reserved whole when the journal is made and is
// touched as it fills, so the resident set grows until the first ring is
// full and stays flat after it. Prints figures; asserts nothing.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fakes/virtual_clock.h"
#include "journal/event_journal.h"

namespace {

long ResidentKib() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// In use on the heap, its large blocks (mapped of their own) included.
long HeapKib() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

void Fill(const char* label, const std::string& text) {
  VirtualClock clock{1000};
  // The room of the copy that counts the events kept, made and touched
  // before the figures start.
  std::vector<JournalEvent> kept(Journal::kKeptEvents);
  kept.clear();
  const long heapBefore = HeapKib();
  const long residentBefore = ResidentKib();
  {
    Journal journal(clock, nullptr);
    std::printf("%s (text of %zu bytes): made: heap +%ld KiB, resident +%ld KiB\n", label,
                text.size(), HeapKib() - heapBefore, ResidentKib() - residentBefore);
    for (int ring = 1; ring <= 3; ++ring) {
      for (std::size_t i = 0; i < Journal::kKeptEvents; ++i) {
        journal.Note(JournalKind::Link, text.c_str());
        clock.nowMs += 1000;
      }
      // Measured before the copy that counts the events kept.
      const long heap = HeapKib() - heapBefore;
      const long resident = ResidentKib() - residentBefore;
      const std::uint64_t added = journal.CopySince(0, &kept);
      std::printf("  after ring %d: %llu added, %zu kept, heap +%ld KiB, resident +%ld KiB\n", ring,
                  static_cast<unsigned long long>(added), kept.size(), heap, resident);
      kept.clear();
    }
  }
}

}  // namespace

int main() {
  std::printf("one event: %zu bytes; a full ring: %zu KiB\n", sizeof(JournalEvent),
              sizeof(JournalEvent) * Journal::kKeptEvents / 1024);
  Fill("short texts", "Канал открыт: COM1, 9600 бод");
  Fill("longest texts", std::string(kJournalTextCapacity - 1, 'x'));
  return 0;
}
