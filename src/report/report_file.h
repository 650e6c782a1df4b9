// Writing a shift report: gathered and built on the record writer's thread,
// so that no window waits for the disk; the outcome is handed back to the
// window that asked.
#pragma once
#include <functional>
#include <string>

#include "records/file_outcome.h"
#include "records/record_writer.h"
#include "report/report_inputs.h"

struct ReportRequest {
  std::string folder;  // the record folder, UTF-8
  std::string path;    // where the report goes, UTF-8
  ReportSpan span;
  ReportSite site;
  WallTime writtenAt;
};

// Writes `html` to `path` whole (a temporary file renamed over it); Ok, or
// why not.
FileOutcome WriteReportFile(const std::string& path, const std::string& html);
// Gathers, builds and writes the report on this thread.
FileOutcome MakeShiftReport(const ReportRequest& request);
// Posts the report to the writer's thread; `done` runs there with the
// outcome when it is written (it must not wait for the interface thread).
// False when the writer takes no more work.
bool PostShiftReport(RecordWriter& writer, const ReportRequest& request,
                     std::function<void(FileOutcome)> done);
