#include "records/record_time_extent.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/utf8_file.h"
#include "records/record_reader.h"
#include "records/session_record.h"
#include "records/text_encoding.h"

namespace {

// Many rows at each end: a header and a row, or the last rows, fit.
constexpr long kEndBytes = 16 * 1024;

bool ReadAt(std::FILE* file, long at, long count, std::string* bytes) {
  bytes->assign(static_cast<std::size_t>(count), '\0');
  if (std::fseek(file, at, SEEK_SET) != 0) return false;
  bytes->resize(std::fread(&(*bytes)[0], 1, bytes->size(), file));
  return std::ferror(file) == 0;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The lines of `bytes` that end in a line end, without CR LF or LF.
template <typename Visit>
void ForEachWholeLine(std::string_view bytes, Visit visit) {
  std::size_t at = 0;
  for (std::size_t newline; (newline = bytes.find('\n', at)) != std::string_view::npos;
       at = newline + 1) {
    std::string_view line = bytes.substr(at, newline - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!visit(line)) return;
  }
}

bool ReadLayout(std::string_view head, RecordLayout* layout, std::size_t* rowsAt) {
  const bool marked = HasUtf8Mark(head);
  if (marked) head.remove_prefix(kUtf8MarkLength);
  const std::size_t newline = head.find('\n');
  if (newline == std::string_view::npos) return false;
  std::string_view header = head.substr(0, newline);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  const bool utf8 = EncodingOfLine(header, marked) == FileEncoding::Utf8;
  *rowsAt = (marked ? kUtf8MarkLength : 0) + newline + 1;
  return ReadRecordHeader(header.data(), header.size(), utf8, layout);
}

}  // namespace

bool ReadRecordTimeExtent(const std::string& path, RecordTimeExtent* extent) {
  std::FILE* file = OpenUtf8File(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string head, tail;
  bool read = std::fseek(file, 0, SEEK_END) == 0;
  const long size = read ? std::ftell(file) : -1;
  read = size > 0 && ReadAt(file, 0, size < kEndBytes ? size : kEndBytes, &head);
  const long tailAt = size > kEndBytes ? size - kEndBytes : 0;
  read = read && ReadAt(file, tailAt, size - tailAt, &tail);
  std::fclose(file);
  RecordLayout layout;
  std::size_t rowsAt = 0;
  if (!read || !ReadLayout(head, &layout, &rowsAt)) return false;

  bool hasFirst = false, hasLast = false;
  ForEachWholeLine(std::string_view(head).substr(rowsAt), [&](std::string_view line) {
    if (IsBlank(line)) return true;
    RecordRow row;
    hasFirst = ParseRecordRow(layout, line.data(), line.size(), &row);
    if (hasFirst) extent->first = row.time;
    return false;  // the first row, or a damaged one: the file is read whole
  });
  // The tail from the line after its first line end (that line may be cut),
  // or from the rows when the tail is the whole file.
  std::string_view rows(tail);
  if (tailAt == 0) {
    rows.remove_prefix(rowsAt < rows.size() ? rowsAt : rows.size());
  } else {
    const std::size_t newline = rows.find('\n');
    rows.remove_prefix(newline == std::string_view::npos ? rows.size() : newline + 1);
  }
  ForEachWholeLine(rows, [&](std::string_view line) {
    RecordRow row;
    if (!IsBlank(line) && ParseRecordRow(layout, line.data(), line.size(), &row)) {
      extent->last = row.time;
      hasLast = true;
    }
    return true;
  });
  return hasFirst && hasLast;
}
