// The command lines' words for what the store and the text form report as
// values: a refused document or value, a problem of a record, a line of a
// keyword text the import does not take whole, a save that failed.
#pragma once

#include <optional>
#include <string>

#include "config/legacy_import.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/text/document.h"

namespace editor {

// "general.domain: 48 characters, longer than its 43"; the place in the
// document is the caller's.
std::string RefusalText(const config::text::Refused& refused);
// "length 60 is above its 43 characters"
std::string ProblemText(const config::RecordProblem& problem);
// "general.domain: stored as 'fido.example.net'"; the place in the
// document is the caller's.
std::string StoredOtherwiseText(const config::text::StoredOtherwise& told);
// The same as --check says it of a document: "general.domain: stored by its
// screen as 'fido.example.net'".
std::string StoredByScreenText(const config::text::StoredOtherwise& told);
// "unknown keyword SITENAME; the line is ignored"
std::string NoteText(const config::LegacyNote& note);
// Why a save failed, from the failure the store told (SaveFailed, InUse or
// UntrustedLink; none when it told nothing): "cannot write
// /srv/norvane/NORVANE.CFG: Permission denied".
std::string SaveFailureText(const std::optional<config::StoreEvent>& failure);
// After a save: "saved /srv/norvane/NORVANE.CFG", and "(the old file kept as
// NORVANE.BAK)" when backup, the path the store told, is not empty.
std::string SavedText(const std::string& backup);

}  // namespace editor
