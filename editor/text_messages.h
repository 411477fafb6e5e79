// The text form's words for what it reports as values: a refused document
// or value, a value stored otherwise than given, a problem of a record, a
// line of a keyword text the import does not take whole.
#pragma once

#include <string>
#include <string_view>

#include "config/legacy_import.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/text/document.h"

namespace editor {

// After a document --edit cannot take as it stands.
inline constexpr std::string_view kEditAgainQuestion = "What now? (e)dit again, (x) exit without saving: ";

// "general.domian: no such key in the configuration"; the place in the
// document is the caller's.
std::string RefusalText(const config::text::Refused& refused);
// "length 60 is above its 43 characters"
std::string ProblemText(const config::RecordProblem& problem);
// The problem as --check lists it, behind its place: "FILE: " or
// "board.toml:7: " for a line of a document, then "general.domain: length
// 60 is above its 43 characters".
std::string ProblemLine(const config::RecordProblem& problem, std::string_view place);
// "general.domain: stored as 'fido.example.net'"; the place in the
// document is the caller's.
std::string StoredOtherwiseText(const config::text::StoredOtherwise& told);
// The same as --check says it of a document: "general.domain: stored by its
// screen as 'fido.example.net'".
std::string StoredByScreenText(const config::text::StoredOtherwise& told);
// What a save would do to the file beside the values it changes, as a dry
// run says it: "a save would create /srv/norvane/NORVANE.CFG", or write the
// record over the keyword text there and keep that as the backup; empty
// for a file loaded as the record.
std::string SaveWouldWriteText(config::LoadedFrom from);
// "unknown keyword SITENAME; the line is ignored"
std::string NoteText(const config::LegacyNote& note);

}  // namespace editor
