/*
 * Gathers the inputs, builds the HTML in memory and writes it beside the target as a ".part" file,
 * which takes the target's name only once it is whole. The same steps run directly or as a job of
 * the record writer.
 */
#include "report/report_file.h"

#include <cstdio>

#include "files/utf8_file.h"
#include "report/report_html.h"

FileOutcome WriteReportFile(const std::string& path, const std::string& html) {
  const std::string partial = path + ".part";
  std::FILE* file = OpenUtf8File(partial.c_str(), "wb");
  if (file == nullptr) return FileOutcome::OpenFailed;
  const bool written = std::fwrite(html.data(), 1, html.size(), file) == html.size();
  // Closed after a short write too; buffered bytes may fail to reach the disk only here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    RemoveUtf8File(partial.c_str());
    return FileOutcome::WriteFailed;
  }
  RemoveUtf8File(path.c_str());  // rename does not replace a file everywhere
  if (!RenameUtf8File(partial.c_str(), path.c_str())) {
    RemoveUtf8File(partial.c_str());
    return FileOutcome::WriteFailed;
  }
  return FileOutcome::Ok;
}

FileOutcome MakeShiftReport(const ReportRequest& request) {
  const ReportInputs inputs = GatherReportInputs(request.folder, request.span, request.site);
  return WriteReportFile(request.path, BuildShiftReportHtml(inputs, request.writtenAt));
}

bool PostShiftReport(RecordWriter& writer, const ReportRequest& request,
                     std::function<void(FileOutcome)> done) {
  // The job holds its own copies, since it may run after the caller's request is gone.
  return writer.PostJob([request, done] { done(MakeShiftReport(request)); });
}
