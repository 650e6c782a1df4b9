/*
 * Takes rows, journal entries, log lines and jobs out of memory queues and does their file work on
 * one thread. Post, PostLine and PostJob fill the queues under lock_ and signal wake_; Run takes
 * at most one item and one line a pass, lets go of the lock while it writes, and signals idle_ for
 * Drain and DetachLineLog. Handle keeps the session's record: begun, moved on to a next part,
 * ended. The record's name, day and session number are used by that thread alone and need no lock,
 * while the failures found there reach the interface through the two reports.
 */
#include "records/record_writer.h"

#include <cstdio>
#include <cstring>

#include "files/path_limit.h"
#include "records/record_folder.h"
#include "screen/texts.h"

const char* RecordStatusText(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Ok:
      return nullptr;
    case FileOutcome::PathTooLong:
      return texts::kRecordFolderTooLong;
    default:
      return texts::kRecordFailed;
  }
}

const char* JournalStatusText(FileOutcome outcome) {
  return outcome == FileOutcome::Ok ? nullptr : texts::kJournalFailed;
}

RecordWriter::RecordWriter(RecordFile& file) : record_(file), queue_(kQueueCapacity) {}

RecordWriter::~RecordWriter() {
  Stop();
}

// The folder and its limits are set before the thread is made, so the thread reads them without
// the lock. The 1 in the path check is the separator between the folder and the name.
bool RecordWriter::Start(const std::string& folder, std::size_t pathLimit) {
  if (thread_.joinable()) return false;
  folder_ = folder;
  folderUnits_ = PathUnits(folder.data(), folder.size());
  pathLimit_ = pathLimit;
  if (entryFile_ != nullptr) {
    entryFile_->SetFolder(folder);
    entryFits_ = PathFits(folderUnits_, 1 + entryFile_->NameLength(), pathLimit);
  }
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// stop_ is set under the lock so that Run cannot miss it between testing its condition and going
// to sleep. The joinable test lets the destructor call this again after an explicit Stop.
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
    // The free slot after the queued ones, round the ring: with 256 slots, head_ 250 and count_ 10
    // it is slot 4.
    queue_[(head_ + count_) % queue_.size()] = item;
    ++count_;
  }
  wake_.notify_one();
  return true;
}

// The slots are sized once and never moved afterwards: Run keeps a pointer to one of them while it
// writes without the lock.
void RecordWriter::AttachLineLog(LineLogFile& output, Clock& clock) {
  std::lock_guard<std::mutex> guard(lock_);
  // Once, and only for a program that keeps a line log.
  if (lines_.empty()) lines_.resize(kLineQueueCapacity);
  lineOutput_ = &output;
  lineClock_ = &clock;
}

void RecordWriter::DetachLineLog() {
  std::unique_lock<std::mutex> guard(lock_);
  // A running writer writes the lines still queued first.
  idle_.wait(guard, [this] { return (lineCount_ == 0 || !thread_.joinable()) && !lineBusy_; });
  if (lineOutput_ != nullptr) lineOutput_->Close();
  lineOutput_ = nullptr;
  lineClock_ = nullptr;
  lineCount_ = 0;
  linesDropped_ = 0;
}

bool RecordWriter::PostLine(const char* text) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Tested before the queue: until a log is attached lines_ may have no slots, and the ring
    // index would divide by zero.
    if (lineOutput_ == nullptr) return false;
    if (lineCount_ == lines_.size()) {
      ++linesDropped_;
      return false;
    }
    PushLineLocked(text != nullptr ? text : "");
  }
  wake_.notify_one();
  return true;
}

// The flag travels with the next line pushed, so lines already queued are written without it.
void RecordWriter::ResumeLineLog() {
  std::lock_guard<std::mutex> guard(lock_);
  resumePending_ = true;
}

void RecordWriter::PushLineLocked(const char* text) {
  LoggedLine& line = lines_[(lineHead_ + lineCount_) % lines_.size()];
  line.time = lineClock_->Now();
  line.resumeBefore = resumePending_;
  resumePending_ = false;
  std::snprintf(line.text, sizeof line.text, "%s", text);
  ++lineCount_;
}

// Lines are lost only while the queue is full, so the notice, pushed as soon
// as a line leaves it, stands where they would have been.
void RecordWriter::PushDropNoticeLocked(std::size_t roomNeeded) {
  // Run calls this in the same hold of the lock that frees a slot, so no post can take the room
  // first. With 256 lines queued and 3 lost, the next line written leaves 255, and the notice of 3
  // takes the free slot.
  if (linesDropped_ == 0 || lineOutput_ == nullptr) return;
  if (lines_.size() - lineCount_ < roomNeeded) return;
  char notice[64];
  std::snprintf(notice, sizeof notice, "%u lines dropped: the line log's queue was full",
                static_cast<unsigned>(linesDropped_));
  linesDropped_ = 0;
  PushLineLocked(notice);
}

bool RecordWriter::PostJob(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stop_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

// busy_ is part of the condition because an item leaves the queue before it is written: count_ may
// be 0 while its row is still on the way to the file.
void RecordWriter::Drain() {
  std::unique_lock<std::mutex> guard(lock_);
  idle_.wait(guard, [this] {
    return (count_ == 0 && lineCount_ == 0 && jobs_.empty() && !busy_) || !thread_.joinable();
  });
}

void RecordWriter::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return stop_ || count_ > 0 || lineCount_ > 0 || !jobs_.empty(); });
    if (count_ == 0 && lineCount_ == 0 && stop_) break;
    // The rows and lines before a job go first; a job at a stop is dropped.
    if (count_ == 0 && lineCount_ == 0 && !jobs_.empty()) {
      // Moved out before the lock is released, as other threads may add to jobs_ meanwhile. The
      // job runs without the lock, so it may itself post lines or items.
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      guard.unlock();
      job();
      guard.lock();
      busy_ = false;
      idle_.notify_all();
      continue;
    }
    const bool haveItem = count_ > 0;
    RecordItem item;
    if (haveItem) {
      // Copied out, so that its slot is free for a post while the item is written.
      item = queue_[head_];
      head_ = (head_ + 1) % queue_.size();
      --count_;
    }
    // Taken before the item is handled: the record ends at once, and rows of it still queued are
    // then passed over by Handle, since no record is open.
    const bool overflowed = overflowed_;
    overflowed_ = false;
    // The head line stays in its slot while it is written: a post never
    // touches it, since it is still counted.
    const LoggedLine* line = lineCount_ > 0 ? &lines_[lineHead_] : nullptr;
    LineLogFile* output = lineOutput_;
    lineBusy_ = line != nullptr;
    busy_ = true;
    guard.unlock();
    if (overflowed && record_.Open()) {
      // Rows were lost: the record would no longer hold every reply.
      record_.End();
      RecordFailed(FileOutcome::WriteFailed);
    }
    if (haveItem) Handle(item);
    // SessionRecord only notes a failure to open or write; it is picked up here, right after the
    // item that caused it.
    if (const FileOutcome outcome = record_.TakeOutcome(); outcome != FileOutcome::Ok) {
      RecordFailed(outcome);
    }
    if (line != nullptr && output != nullptr) output->Write(*line);
    guard.lock();
    if (line != nullptr) {
      // Only now may a post reuse the slot, the line being written.
      lineHead_ = (lineHead_ + 1) % lines_.size();
      --lineCount_;
      lineBusy_ = false;
      PushDropNoticeLocked(1);
    }
    busy_ = false;
    idle_.notify_all();
  }
  // Reached with the lock held and both queues empty, so the files are closed after their last
  // line.
  record_.End();
  if (entryFile_ != nullptr) entryFile_->Close();
  if (lineOutput_ != nullptr) lineOutput_->Close();
  busy_ = false;
  idle_.notify_all();
}

// Must be called without lock_, which PostLine takes. The name is left out, with its space, while
// no record has been named.
void RecordWriter::RecordFailed(FileOutcome outcome) {
  recordReport_.Report(outcome);
  char line[sizeof recordName_ + 48];
  std::snprintf(line, sizeof line, "session record%s%s: %s", recordName_[0] != '\0' ? " " : "",
                recordName_, FileOutcomeName(outcome));
  PostLine(line);
}

namespace {
// One number per day, compared only for being different: year 2000, month 3, day 5 give (2000 *
// 100 + 3) * 100 + 5 = 20000305.
int LocalDay(WallTime time) {
  const CivilTime c = LocalCivilTime(time);
  return (c.year * 100 + c.month) * 100 + c.day;
}

std::string FileNameOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void RecordWriter::OpenRecordFile(const std::string& name, const std::string& path) {
  std::snprintf(recordName_, sizeof recordName_, "%s", name.c_str());
  // A name that does not parse clears recordFile_, so that no next part is named after an earlier
  // session's file.
  if (!ParseSessionRecordName(name, &recordFile_)) recordFile_ = SessionRecordName{};
  record_.Begin(path.c_str());
}

void RecordWriter::BeginSession(const RecordItem& item) {
  record_.End();
  session_ = item.session;
  recordDay_ = LocalDay(item.row.time);
  const std::string name = RecordNameForSite(item.row.time, item.site);
  // Named before the checks, so that a failure line tells which record was meant.
  std::snprintf(recordName_, sizeof recordName_, "%s", name.c_str());
  std::string path;
  if (!PathFits(folderUnits_, 1 + PathUnits(name.data(), name.size()), pathLimit_)) {
    RecordFailed(FileOutcome::PathTooLong);
  } else if (PrepareRecordFolder(folder_, item.row.time, &path, item.site)) {
    OpenRecordFile(FileNameOfPath(path), path);
  } else {
    RecordFailed(FileOutcome::OpenFailed);
  }
}

// Goes from part 1 to part 2 of the same session, and so on. When this fails the record stays
// closed and the session's later rows are dropped.
void RecordWriter::BeginNextPart(const RecordRow& row) {
  record_.End();
  recordDay_ = LocalDay(row.time);
  SessionRecordName next = recordFile_;
  ++next.part;
  const std::string name = RecordNameOf(next);
  std::string path;
  if (!PathFits(folderUnits_, 1 + PathUnits(name.data(), name.size()), pathLimit_)) {
    RecordFailed(FileOutcome::PathTooLong);
  } else if (PrepareRecordPart(folder_, next, &path)) {
    OpenRecordFile(name, path);
  } else {
    std::snprintf(recordName_, sizeof recordName_, "%s", name.c_str());
    RecordFailed(FileOutcome::OpenFailed);
  }
}

void RecordWriter::WriteEntry(const RecordItem& item) {
  // A folder too long for the entry file's names keeps no such file, as it
  // keeps no record: never one under a cut name.
  if (entryFile_ == nullptr || !entryFits_) return;
  // recordName_ outlives its record, so the name is passed only while the record is open.
  if (entryFile_->Write(item.entry, record_.Open() ? recordName_ : nullptr)) {
    entryFailing_ = false;
    return;
  }
  // One report for a run of failures: of fail, fail, written, fail, the first and the last are
  // told.
  if (entryFailing_) return;
  entryFailing_ = true;
  journalReport_.Report(FileOutcome::WriteFailed);
  char line[160];
  std::snprintf(line, sizeof line, "event journal %s: %s", entryFile_->LastName(),
                FileOutcomeName(entryFile_->LastFailure()));
  PostLine(line);
}

void RecordWriter::Handle(const RecordItem& item) {
  switch (item.kind) {
    case RecordItem::Kind::Begin:
      BeginSession(item);
      break;
    case RecordItem::Kind::Row:
      if (item.session != session_ || !record_.Open()) break;
      // The size is tested before the row is written, so a file may pass partBytes_ by part of one
      // row. At the last part, or with a name that did not parse, rows go on in the same file.
      if (LocalDay(item.row.time) != recordDay_ || record_.Bytes() >= partBytes_) {
        if (recordFile_.part < kLastRecordPart && recordFile_.start != 0) {
          BeginNextPart(item.row);
        }
      }
      // Also reached after a next part failed to open: Write then does nothing, and the row is not
      // counted.
      record_.Write(item.row);
      if (record_.Open()) rowsWritten_.fetch_add(1);
      break;
    case RecordItem::Kind::End:
      // A late End of an earlier session leaves the current record open.
      if (item.session == session_) record_.End();
      break;
    case RecordItem::Kind::Entry:
      WriteEntry(item);
      break;
  }
}
