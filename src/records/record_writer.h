// The thread that writes the session records, so that neither the poll
// thread nor the interface thread ever waits for the disk. Items are handed
// over through a fixed queue under a lock held for one copy; the queue
// allocates nothing once built.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/journal_file.h"
#include "records/session_record.h"

struct RecordItem {
  // Journal: an event of the event journal for its daily file, with the
  // name of the session record open at that moment.
  enum class Kind : std::uint8_t { Begin, Row, End, Journal };
  Kind kind = Kind::Row;
  std::uint32_t session = 0;  // the session it belongs to
  RecordRow row;              // Begin: its time is the session's start
  JournalEvent journal;       // Journal only
};

class RecordWriter {
 public:
  static constexpr std::size_t kQueueCapacity = 256;

  explicit RecordWriter(RecordFile& file);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  static constexpr std::size_t kNoPathLimit = static_cast<std::size_t>(-1);

  // Starts the thread; records go into `folder`. Once, before any Post.
  // A folder whose records' paths would exceed `pathLimit` (the platform's,
  // in its units) is refused: no record is written, each session says so.
  bool Start(const std::string& folder, std::size_t pathLimit = kNoPathLimit);
  // Writes what is queued, then ends the thread.
  void Stop();

  // Any thread. False when the queue is full: the item is lost and the
  // session's record is ended as failed.
  bool Post(const RecordItem& item);
  // True once per failed record (interface thread shows it).
  bool TakeFailure() { return failure_.exchange(false); }
  // True once per session whose record the folder's path refused.
  bool TakeFolderRefused() { return folderRefused_.exchange(false); }
  // Waits until everything posted so far is written (tests, the end).
  void Drain();

 private:
  void Run();
  void Handle(const RecordItem& item);

  SessionRecord record_;
  std::string folder_;
  // Whether the folder, a separator and a file's name fit the platform's
  // paths; worked out once when the writer starts.
  bool recordsFit_ = true;
  bool journalFits_ = true;
  std::vector<RecordItem> queue_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool overflowed_ = false;
  bool stop_ = false;
  bool busy_ = false;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;
  std::uint32_t session_ = 0;  // the session whose record is open; writer thread only
  JournalDailyFile journal_;   // writer thread only
  char recordName_[kJournalRecordNameCapacity] = {};  // of the open record; writer thread only
  std::atomic<bool> failure_{false};
  std::atomic<bool> folderRefused_{false};
};
