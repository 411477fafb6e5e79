// The editor's words for the events of the store (config/store.h), each in
// the message box and in a line of the command lines, and for a gateway
// directory that is not taken.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/gateway_directory.h"
#include "config/store.h"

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

// The question ChangedByAnother on a terminal, as a line: "/srv/norvane/
// NORVANE.CFG was changed by another program since it was read. Overwrite?
// (y/n) ".
std::string OverwriteQuestionLine(const config::StoreEvent& event);

// Why a directory named as the gateway directory is not taken, naming who
// named it: "--dir /srv/b1: no such directory".
std::string DirectoryRefusalText(const config::DirectoryChoice& choice, const config::GatewayDirectory& refused);

}  // namespace editor
