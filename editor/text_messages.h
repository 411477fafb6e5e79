// The editor's words for what the store and the text form report as values:
// each event of the store, in the message box and in a line of the command
// lines; a refused document or value, a problem of a record, a line of a
// keyword text the import does not take whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/gateway_directory.h"
#include "config/legacy_import.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/text/document.h"

namespace editor {

// The most a sentence of the message box holds: 55 of its 58 columns, room
// for a Yes/No answer behind a question.
inline constexpr std::size_t kBoxTextLimit = 55;

// An event of the store as the message box says it: the store's own words
// where it has them ("Creating new configuration", "Save changes? "),
// otherwise a sentence that names the file while it fits the box
// ("NORVANE.CFG is in use by another program") and gives way to fewer words.
std::string BoxText(const config::StoreEvent& event);
// The same event in a line of standard error, the file named by its path:
// "/srv/norvane/NORVANE.CFG is in use by another program".
std::string LineText(const config::StoreEvent& event);

// The question after a failed load or save, with the failure the store
// told (a load's InUse or Unreadable; a save's SaveFailed, InUse or
// UntrustedLink; none when it told nothing): its cause in the system's
// words while the sentence fits the box ("NORVANE.CFG cannot be read:
// Permission denied. Retry? ", "NORVANE.CFG cannot be saved: Permission
// denied. Retry? ").
std::string RetryQuestion(const std::optional<config::StoreEvent>& failure);
// Why a configuration was not loaded (InUse or Unreadable), as a line of
// a run that then did nothing: "/srv/norvane/NORVANE.CFG is in use by
// another program; nothing done".
std::string NotLoadedText(const config::StoreEvent& failure);
// Why a save failed, as a line, from the same failure: "cannot write
// /srv/norvane/NORVANE.CFG: Permission denied".
std::string SaveFailureText(const std::optional<config::StoreEvent>& failure);
// After a save: "saved /srv/norvane/NORVANE.CFG", and "(the old file kept as
// NORVANE.BAK)" when backup, the path the store told, is not empty.
std::string SavedText(const std::string& backup);

// After a document --edit cannot take as it stands.
inline constexpr std::string_view kEditAgainQuestion = "What now? (e)dit again, (x) exit without saving: ";
// The question ChangedByAnother on a terminal, as a line: "/srv/norvane/
// NORVANE.CFG was changed by another program since it was read. Overwrite?
// (y/n) ".
std::string OverwriteQuestionLine(const config::StoreEvent& event);

// Why a directory named as the gateway directory is not taken, naming who
// named it: "--dir /srv/b1: no such directory".
std::string DirectoryRefusalText(const config::DirectoryChoice& choice, const config::GatewayDirectory& refused);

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
// "unknown keyword SITENAME; the line is ignored"
std::string NoteText(const config::LegacyNote& note);

}  // namespace editor
