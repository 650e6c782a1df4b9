#include "win32/recent_history_win32.h"

#include "records/record_loading.h"

namespace {

// The live ring's span: 8 hours.
constexpr std::int64_t kHistorySeconds = 8 * 3600;

}  // namespace

RecentHistoryLoader::~RecentHistoryLoader() {
  Stop(INFINITE);
}

void RecentHistoryLoader::Start(const std::string& folder, std::int64_t nowMs) {
  if (thread_ != nullptr || folder.empty()) return;
  // Listed here, before any session of this run writes a file of its own.
  files_ = RecentRecordFiles(folder, kHistorySeconds);
  if (files_.empty()) return;
  fromMs_ = nowMs - kHistorySeconds * 1000;
  toMs_ = nowMs;
  thread_ = CreateThread(nullptr, 0, &RecentHistoryLoader::ThreadMain, this, 0, nullptr);
}

bool RecentHistoryLoader::Stop(DWORD waitMs) {
  if (thread_ == nullptr) return true;
  progress_.stop.store(true);
  if (WaitForSingleObject(thread_, waitMs) != WAIT_OBJECT_0) return false;
  CloseHandle(thread_);
  thread_ = nullptr;
  return true;
}

DWORD WINAPI RecentHistoryLoader::ThreadMain(void* self) {
  auto* loader = static_cast<RecentHistoryLoader*>(self);
  const std::vector<TrendSample> samples =
      RecentSamples(loader->files_, loader->fromMs_, loader->toMs_, &loader->progress_);
  if (!loader->progress_.stop.load()) loader->store_.Prepend(samples);
  return 0;
}
