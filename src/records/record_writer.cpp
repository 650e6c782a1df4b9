#include "records/record_writer.h"

#include "link/path_limit.h"
#include "records/record_folder.h"

#include <cstring>

RecordWriter::RecordWriter(RecordFile& file) : record_(file), queue_(kQueueCapacity) {}

RecordWriter::~RecordWriter() { Stop(); }

bool RecordWriter::Start(const std::string& folder, std::size_t pathLimit) {
  if (thread_.joinable()) return false;
  folder_ = folder;
  journal_.SetFolder(folder);
  const std::size_t folderUnits = PathUnits(folder.data(), folder.size());
  recordsFit_ = PathFits(folderUnits, 1 + kRecordFileNameLength, pathLimit);
  journalFits_ = PathFits(folderUnits, 1 + kJournalFileNameLength, pathLimit);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void RecordWriter::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool RecordWriter::Post(const RecordItem& item) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (count_ == queue_.size()) {
      overflowed_ = true;
      return false;
    }
    queue_[(head_ + count_) % queue_.size()] = item;
    ++count_;
  }
  wake_.notify_one();
  return true;
}

void RecordWriter::Drain() {
  std::unique_lock<std::mutex> guard(lock_);
  idle_.wait(guard, [this] { return (count_ == 0 && !busy_) || !thread_.joinable(); });
}

void RecordWriter::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return stop_ || count_ > 0; });
    if (count_ == 0 && stop_) break;
    const RecordItem item = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    const bool overflowed = overflowed_;
    overflowed_ = false;
    busy_ = true;
    guard.unlock();
    if (overflowed && record_.Open()) {
      // Rows were lost: the record would no longer hold every reply.
      record_.End();
      failure_.store(true);
    }
    Handle(item);
    if (record_.TakeFailure()) failure_.store(true);
    guard.lock();
    busy_ = false;
    if (count_ == 0) idle_.notify_all();
  }
  record_.End();
  journal_.Close();
  busy_ = false;
  idle_.notify_all();
}

void RecordWriter::Handle(const RecordItem& item) {
  switch (item.kind) {
    case RecordItem::Kind::Begin: {
      record_.End();
      session_ = item.session;
      std::string path;
      if (!recordsFit_) {
        folderRefused_.store(true);
      } else if (PrepareRecordFolder(folder_, item.row.time, &path)) {
        record_.Begin(path.c_str());
        RecordFileName(item.row.time, recordName_, sizeof recordName_);
      } else {
        failure_.store(true);
      }
      break;
    }
    case RecordItem::Kind::Row:
      if (item.session == session_) record_.Write(item.row);
      break;
    case RecordItem::Kind::End:
      if (item.session == session_) record_.End();
      break;
    case RecordItem::Kind::Journal: {
      JournalEvent event = item.journal;
      if (record_.Open()) {
        std::memcpy(event.recordName, recordName_, sizeof event.recordName);
      }
      // A folder too long for the day's file keeps no journal file, as it
      // keeps no record: never one under a cut name.
      if (journalFits_) journal_.Write(event);
      break;
    }
  }
}
