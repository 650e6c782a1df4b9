/*
 * Turns a window handle into a snapshot of its owner's resource use. ReadProcessStats finds the
 * process behind the window, opens it and asks Windows for handles, memory and times. CountHandles
 * steps in when the direct handle count is zero, and CountThreads walks a system-wide thread
 * snapshot. Nothing is kept between calls, so each sample stands alone.
 */
#include "process_stats.h"

// psapi.h and tlhelp32.h need windows.h before them.
#include <psapi.h>
#include <tlhelp32.h>

namespace {

// The system's handle table (SystemHandleInformation), as ntdll gives it.
// Under Wine GetProcessHandleCount of another process gives 0, while this
// table lists the handles the server holds for every process.
struct SystemHandleEntry {
  USHORT processId;
  USHORT creatorBackTraceIndex;
  UCHAR objectType;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};
struct SystemHandleTable {
  ULONG count;
  // Declared with one element but really `count` entries long; the rest follow in the same buffer,
  // so the table is only read through a pointer into a large enough block.
  SystemHandleEntry entries[1];
};
using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

bool CountHandles(DWORD processId, DWORD* count) {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return false;
  const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
  if (query == nullptr) return false;
  ULONG size = 1 << 20;
  // The table's size is not known beforehand, so the buffer starts at 1 MB and doubles up to 32 MB
  // on the sixth try. Each try frees its buffer before the next.
  for (int attempt = 0; attempt < 6; ++attempt, size *= 2) {
    void* buffer = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (buffer == nullptr) return false;
    ULONG needed = 0;
    const LONG status = query(kSystemHandleInformation, buffer, size, &needed);
    if (status == 0) {
      const auto* table = static_cast<const SystemHandleTable*>(buffer);
      DWORD mine = 0;
      for (ULONG i = 0; i < table->count; ++i) {
        // Table entries hold 16 bits of the process id, so the wanted id is cut to the same width
        // before comparing.
        if (table->entries[i].processId == static_cast<USHORT>(processId)) ++mine;
      }
      VirtualFree(buffer, 0, MEM_RELEASE);
      *count = mine;
      return true;
    }
    VirtualFree(buffer, 0, MEM_RELEASE);
    // Only a too small buffer is worth another try; a larger one would not cure other errors.
    if (status != kInfoLengthMismatch) return false;
  }
  return false;
}

DWORD CountThreads(DWORD processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  DWORD count = 0;
  THREADENTRY32 entry{};
  // Thread32First fails unless the structure's size is set first.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system whatever id is passed, hence the filter by owner.
    if (entry.th32OwnerProcessID == processId) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

ULONGLONG Milliseconds(const FILETIME& time) {
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // For example, 25,000,000 units give 2500 ms; the remainder is dropped.
  return value.QuadPart / 10000;  // 100 ns units
}

}  // namespace

ProcessStats ReadProcessStats(HWND window) {
  ProcessStats stats;
  GetWindowThreadProcessId(window, &stats.processId);
  if (stats.processId == 0) return stats;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, stats.processId);
  if (process == nullptr) return stats;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  FILETIME created{}, ended{}, kernel{}, user{};
  // The chain stops at the first failure, which leaves the later figures at zero and `ok` false.
  stats.ok = GetProcessHandleCount(process, &stats.handles) &&
             GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                  sizeof memory) &&
             GetProcessTimes(process, &created, &ended, &kernel, &user);
  stats.workingSetBytes = memory.WorkingSetSize;
  stats.privateBytes = memory.PrivateUsage;
  stats.cpuMs = Milliseconds(kernel) + Milliseconds(user);
  DWORD counted = 0;
  if (stats.handles == 0 && CountHandles(stats.processId, &counted)) stats.handles = counted;
  CloseHandle(process);
  stats.threads = CountThreads(stats.processId);
  return stats;
}
