// The thread that writes the session records, the event journal's daily
// file and the line log, so that neither the poll thread nor the interface
// thread ever waits for the disk. Items are handed over through fixed queues
// under a lock held for one copy; the queues allocate nothing once built (the
// line log's when a log is attached).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/file_outcome.h"
#include "records/line_log_file.h"
#include "records/record_names.h"
#include "records/session_record.h"

// Room for the open session record's file name (a site's in UTF-8).
constexpr std::size_t kWriterRecordNameCapacity = 128;
// Room for a site's name on a session's beginning (a text of the program).
constexpr std::size_t kRecordSiteCapacity = 64;

// An entry of a file the writer keeps for a layer above it (the event
// journal's daily file): that layer's own bytes, carried through the fixed
// queue as they were posted.
constexpr std::size_t kWriterEntryBytes = 1280;
struct WriterEntry {
  alignas(std::max_align_t) unsigned char bytes[kWriterEntryBytes] = {};
};

// The file of such entries, written on the writer's thread only, in the
// order of the items around them, so that an entry posted during a session
// is told the name of that session's record.
class WriterEntryFile {
 public:
  virtual ~WriterEntryFile() = default;
  // At Start: the folder its files go in.
  virtual void SetFolder(const std::string& folder) = 0;
  // The length of the names it gives its files, for the folder's path check.
  virtual std::size_t NameLength() const = 0;
  // One entry; `recordName` is the open session record's file name, null
  // while none is open. False when it was not written whole.
  virtual bool Write(const WriterEntry& entry, const char* recordName) = 0;
  virtual void Close() = 0;
  // The name of the file last written or tried, and how its last write failed.
  virtual const char* LastName() const = 0;
  virtual FileOutcome LastFailure() const = 0;
};

struct RecordItem {
  // Entry: an entry for the writer's entry file.
  enum class Kind : std::uint8_t { Begin, Row, End, Entry };
  Kind kind = Kind::Row;
  std::uint32_t session = 0;            // the session it belongs to
  RecordRow row;                        // Begin: its time is the session's start
  char site[kRecordSiteCapacity] = {};  // Begin: the session's site, empty for none
  WriterEntry entry;                    // Entry only
};

// The status-bar text of a record's outcome, of the journal's; null for Ok.
const char* RecordStatusText(FileOutcome outcome);
const char* JournalStatusText(FileOutcome outcome);

// A session's record goes on in a new file (its next part) at local
// midnight and once its file holds this much, so that no file outgrows what
// the reader takes and a day's rows stand in files of that day.
constexpr std::uint64_t kRecordPartBytes = std::uint64_t{64} << 20;

class RecordWriter {
 public:
  static constexpr std::size_t kQueueCapacity = 256;
  static constexpr std::size_t kLineQueueCapacity = 256;

  explicit RecordWriter(RecordFile& file);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  static constexpr std::size_t kNoPathLimit = static_cast<std::size_t>(-1);

  // Starts the thread; records go into `folder`. Once; what was posted
  // before is written then. A folder whose records' paths would exceed
  // `pathLimit` (the platform's, in its units) is refused: no record is
  // written, each session says so.
  bool Start(const std::string& folder, std::size_t pathLimit = kNoPathLimit);
  // Writes what is queued, then ends the thread.
  void Stop();

  // Any thread. False when the queue is full: the item is lost and the
  // session's record is ended as failed.
  bool Post(const RecordItem& item);
  // The failure of a record, once (interface thread shows it): open failed
  // (also a folder that cannot be made), write failed (also rows lost to a
  // full queue), path too long (each session the folder refuses).
  FileOutcome TakeRecordOutcome() { return recordReport_.Take(); }
  // The entry file's failure (the journal's), once until it is written again.
  FileOutcome TakeJournalOutcome() { return journalReport_.Take(); }
  // Before Start: the file of the entries posted, kept for the writer's life.
  void KeepEntryFile(std::unique_ptr<WriterEntryFile> file) { entryFile_ = std::move(file); }
  // The size at which a record goes on in its next part (before Start).
  void SetPartBytes(std::uint64_t bytes) { partBytes_ = bytes; }
  // Waits until everything posted so far is written (tests, the end).
  void Drain();

  // The line log's file, written on this thread; each line is stamped by
  // `clock` as it is posted, under the queue's lock, so that the lines stand
  // in the file in the order of their stamps. The record's failures go to it
  // too.
  void AttachLineLog(LineLogFile& output, Clock& clock);
  // Writes the lines still queued (while the thread runs), closes the
  // output and uses it no more.
  void DetachLineLog();
  // Any thread, never waits for the disk: one line of the line log, cut to
  // its capacity. False when it is lost: no log attached, or the queue is
  // full; lost lines are counted, and a line saying how many goes in their
  // place once there is room again.
  bool PostLine(const char* text);
  // The line log's next line tries a stopped log again (a new session).
  void ResumeLineLog();

  // Any thread: a longer piece of work for this thread (a report), run after
  // the items queued before it. It must not post to this writer and wait.
  // False when the writer is stopping.
  bool PostJob(std::function<void()> job);
  // The rows of session records written whole so far (any thread): a
  // stopped record that writes again moves it.
  std::uint64_t RowsWritten() const { return rowsWritten_.load(); }

 private:
  void Run();
  void Handle(const RecordItem& item);
  // Writer thread: tells the interface and the line log that the record failed.
  void RecordFailed(FileOutcome outcome);
  void BeginSession(const RecordItem& item);
  // Writer thread: the session's record goes on in its next file.
  void BeginNextPart(const RecordRow& row);
  // Opens the record's file at `path`, named `name`, for rows of `day`.
  void OpenRecordFile(const std::string& name, const std::string& path);
  void WriteEntry(const RecordItem& item);
  // With lock_ held: a line into the line queue, which has room for it.
  void PushLineLocked(const char* text);
  // With lock_ held: the count of lines lost, as a line, when there is room.
  void PushDropNoticeLocked(std::size_t roomNeeded);

  SessionRecord record_;
  std::string folder_;
  // The folder's length in the platform's path units; whether the folder, a
  // separator and the entry file's names fit the platform's paths.
  std::size_t folderUnits_ = 0;
  std::size_t pathLimit_ = kNoPathLimit;
  bool entryFits_ = true;
  std::uint64_t partBytes_ = kRecordPartBytes;
  std::vector<RecordItem> queue_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool overflowed_ = false;
  // The line log's queue; the writer writes the head line in place.
  std::vector<LoggedLine> lines_;
  std::size_t lineHead_ = 0;
  std::size_t lineCount_ = 0;
  std::uint32_t linesDropped_ = 0;  // since the last notice
  bool resumePending_ = false;
  LineLogFile* lineOutput_ = nullptr;
  Clock* lineClock_ = nullptr;
  bool lineBusy_ = false;  // the writer is writing the head line
  std::deque<std::function<void()>> jobs_;
  std::atomic<std::uint64_t> rowsWritten_{0};
  bool stop_ = false;
  bool busy_ = false;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;
  std::uint32_t session_ = 0;  // the session whose record is open; writer thread only
  std::unique_ptr<WriterEntryFile> entryFile_;  // writer thread only, once started
  // Of the open record; writer thread only.
  char recordName_[kWriterRecordNameCapacity] = {};
  SessionRecordName recordFile_;  // the open record's file: the session and its part
  int recordDay_ = 0;             // the local date (YYYYMMDD) of the open file's rows
  bool entryFailing_ = false;     // told; told again after it was written once more
  FileOutcomeReport recordReport_;
  FileOutcomeReport journalReport_;
};
