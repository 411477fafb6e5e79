// The files the text commands read and write beside the configuration: a
// document in and out, and a file that holds another configuration (a
// backup, another board's), whatever its form.
#pragma once

#include <optional>
#include <string>

#include "config/record.h"
#include "editor/command_files.h"
#include "editor/text_store.h"

namespace editor {

// The name that stands for standard input or output.
inline constexpr std::string_view kStandardStream = "-";
// Far more than the document of any record: the longest, every text full of
// escaped control bytes, stays below 200 KB.
inline constexpr std::size_t kDocumentLimit = 4 * 1024 * 1024;

// The whole of the file named (a CommandFile: "-" is standard input);
// false, with the reason told, when it cannot be read or is longer than any
// document.
bool ReadDocument(const std::string& name, std::string& document, TextOutput& output);
// Replaces the file whole, or leaves it as it was; a descriptor or a stream
// gets the document as it comes.
bool WriteDocument(const CommandFile& file, const std::string& document, TextOutput& output);

// The bytes of the file at path when they are a document (IsDocument) and
// no record; nothing otherwise, or when it cannot be read.
std::optional<std::string> DocumentAt(const std::string& path);
// The same of bytes read already.
std::optional<std::string> DocumentIn(const std::string& bytes);

// The configuration the file at path holds: a record as it stands, a
// document applied to base as --import applies it, or a keyword text as
// the editor imports it, counted as its save would count it. Nothing, with
// the reason told, when it cannot be read or the document is refused.
std::optional<config::ConfigRecord> ReadConfigurationAt(const std::string& path, const config::ConfigRecord& base,
                                                        TextOutput& output);

}  // namespace editor
