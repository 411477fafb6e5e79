/*
 * Reads and writes whole files for the text commands, and tells by the bytes which of three forms
 * a configuration has: a record, a document or a keyword text. Input comes through ReadDocument,
 * which holds it to kDocumentLimit; ReadConfigurationAt then tries the forms in that order, the
 * keyword text being what remains. A failed read or write is told on output.err, except in
 * DocumentAt, which drops the reason.
 */
#include "editor/text_files.h"

#include <cerrno>
#include <cstring>

#include "config/legacy_import.h"
#include "config/store.h"
#include "config/text/document.h"
#include "base/files.h"
#include "platform/dos_file.h"

namespace editor {
namespace {

// A record's bytes: its size, and a 0 byte, which no text holds (nearly
// every record does, in its reserved bytes).
bool IsRecord(const std::string& bytes) {
  // Without a 0 byte the size alone does not decide: a document of exactly kRecordSize bytes stays
  // a document, while other text of that size is taken for a record.
  return bytes.size() == config::kRecordSize &&
         (bytes.find('\0') != std::string::npos || !config::text::IsDocument(bytes));
}

}  // namespace

bool ReadDocument(const std::string& name, std::string& document, TextOutput& output) {
  auto too_long = [&] {
    Say(output.err, name + " is longer than any document of the configuration");
    return false;
  };
  const CommandFile file = CommandFileNamed(name, FileUse::Read);
  if (file.kind != CommandFile::Kind::File) {
    const int error = ReadWhole(file, kDocumentLimit, document);
    if (error == EFBIG) return too_long();
    if (error == 0) return true;
    Say(output.err, "cannot read " + (name == kStandardStream ? std::string("standard input") : name) + ": " +
                        std::strerror(error));
    return false;
  }
  platform::DosFile dos_file;
  std::int64_t size = 0;
  int result = dos_file.Open(name, platform::OpenKind::Existing, base::ShareReadDenyNone);
  if (result == platform::kIoOk) result = dos_file.Size(size);
  // Checked before the buffer is made, so that a huge file costs no memory. A file of exactly
  // 4194304 bytes still passes.
  if (result == platform::kIoOk && size > static_cast<std::int64_t>(kDocumentLimit)) return too_long();
  std::size_t got = 0;
  document.resize(static_cast<std::size_t>(size));
  if (result == platform::kIoOk) result = dos_file.Read(document.data(), document.size(), got);
  if (result != platform::kIoOk) {
    Say(output.err, "cannot read " + name + ": " + platform::IoResultText(result));
    return false;
  }
  // Read may get fewer bytes than Size told. Uncut, the rest would stay as 0 bytes, and the text
  // would no longer pass for one.
  document.resize(got);
  return true;
}

bool WriteDocument(const CommandFile& file, const std::string& document, TextOutput& output) {
  if (file.IsStandardOutput()) {
    output.out += document;
    return true;
  }
  if (file.kind != CommandFile::Kind::File) {
    if (const int error = WriteWhole(file, document); error != 0) {
      Say(output.err, "cannot write " + file.name + ": " + std::strerror(error));
      return false;
    }
    return true;
  }
  platform::DosFile dos_file;
  int result = dos_file.Open(file.name, platform::OpenKind::Replace, base::ShareReadWriteDenyNone);
  if (result == platform::kIoOk) result = dos_file.Write(document.data(), document.size());
  // Close belongs to the write: the document counts as written only when Close too gives kIoOk.
  if (result == platform::kIoOk) result = dos_file.Close();
  if (result == platform::kIoOk) return true;
  Say(output.err, "cannot write " + file.name + ": " + platform::IoResultText(result));
  return false;
}

std::optional<std::string> DocumentAt(const std::string& path) {
  // The reason is dropped because the caller can do without it: Check goes on to
  // config::CheckFile, which has its own result for an unreadable file.
  TextOutput unsaid;
  std::string bytes;
  if (!ReadDocument(path, bytes, unsaid)) return std::nullopt;
  return DocumentIn(bytes);
}

std::optional<std::string> DocumentIn(const std::string& bytes) {
  if (IsRecord(bytes) || !config::text::IsDocument(bytes)) return std::nullopt;
  return bytes;
}

std::optional<config::ConfigRecord> ReadConfigurationAt(const std::string& path, const config::ConfigRecord& base,
                                                        TextOutput& output) {
  std::string bytes;
  if (!ReadDocument(path, bytes, output)) return std::nullopt;
  // A copy, since Diff passes TheConfig as base and compares with it afterwards; a refused
  // document must not leave its traces there either.
  config::ConfigRecord record = base;
  if (IsRecord(bytes)) {
    std::memcpy(&record, bytes.data(), config::kRecordSize);
    return record;
  }
  // A record has been ruled out above, so a 0 byte here means a wrong size and no text.
  if (bytes.find('\0') != std::string::npos) {
    Say(output.err, path + ": " + std::to_string(bytes.size()) + " bytes, where a record has " +
                        std::to_string(config::kRecordSize) + ", and no text");
    return std::nullopt;
  }
  if (config::text::IsDocument(bytes)) {
    const auto refusals = config::text::ImportDocument(bytes, record);
    for (const config::text::Refused& refused : refusals) Say(output.err, RefusalLine(refused, path));
    if (!refusals.empty()) return std::nullopt;
    return record;
  }
  // The bytes read, not the file once more: a stream or a descriptor has
  // been read to its end, and a file may have changed since.
  const BytesAsFile text(bytes);
  // An empty Path means the bytes could not be put in a file; its errno becomes an I/O result, so
  // that one test below serves both failures.
  const config::LegacyTextRead read =
      text.Path().empty() ? config::LegacyTextRead{platform::IoResultFromErrno(text.error())}
                          : config::BuildFromLegacyText(text.Path(), record);
  if (!read) {
    Say(output.err, "cannot read " + path + ": " + platform::IoResultText(read.result));
    return std::nullopt;
  }
  // As the editor's save writes a record it builds.
  config::PrepareToWrite(record);
  return record;
}

}  // namespace editor
