// The life of the configuration record outside the editing screens: where
// its file is, how it is loaded or built anew, and how it is written back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/config_path.h"
#include "config/record.h"
#include "config/store_events.h"
#include "platform/dos_file.h"

namespace config {

// The one record, for the whole run.
extern ConfigRecord TheConfig;

// What stood under the configuration path when the record was loaded.
enum class LoadedFrom {
  NoFile,          // nothing: the built-in defaults
  Record,          // the binary record
  ReadOnlyRecord,  // the binary record, in a file this program may not write
  OtherFile,       // keyword text, or a file of another size: imported
  InUse,           // held by another program past the retries: nothing loaded
  Unreadable,      // a file that cannot be opened or read: nothing loaded
};

// A snapshot that no record is taken to match: the record counts as changed.
inline constexpr std::uint32_t kAskAtSave = 0xFFFFFFFF;

// The file as the record was loaded from it, and the snapshots the record
// is compared with: set by LoadConfiguration, and again by each save that
// writes. A record differs from a snapshot when its CRC-32 is not the
// snapshot; ForceSavePrompt sets both to kAskAtSave.
struct LoadState {
  // What the save question compares: the CRC-32 of the record as loaded;
  // kAskAtSave for a new record.
  std::uint32_t LoadSnapshot = kAskAtSave;
  // What HasChanges compares: the CRC-32 of the record as the load left it,
  // a new record built and an old revision raised. What the load itself
  // changed is the save question's to ask about, not an edit to rescue.
  std::uint32_t EditSnapshot = kAskAtSave;
  LoadedFrom from = LoadedFrom::NoFile;
  // A load left a record to edit (false before the first load, and after
  // one that found the file held or unreadable).
  bool complete = false;
  // How the file stood, taken before the read, and for a record the CRC-32
  // of its bytes (before its revision was raised).
  platform::FileStamp stamp;
  std::uint32_t file_crc = 0;
  // The revision the record held before the load raised it; for a new
  // record, the one it was built with.
  std::uint16_t stored_revision = 0;
};
extern LoadState Loaded;
// Whether the record was loaded from the file as a record, writable or not.
bool LoadedAsRecord();

inline constexpr std::uint16_t kCurrentRevision = 2510;
// Raises a revision below kCurrentRevision to it, as every load and every
// save does.
void RaiseRevision(ConfigRecord& record);

// The store's own words for the two moments of its dialogue, which whoever
// shows them passes on as they stand: the notice of NewRecord and the
// question SaveChanges.
inline constexpr std::string_view kCreatingText = "Creating new configuration";
inline constexpr std::string_view kSaveQuestion = "Save changes? ";

// Told, before the new record is built, NewRecord; after it, when lines of
// a keyword text were ignored, IgnoredLines; and for a record that loads
// but cannot be written, ReadOnly. A file that is there but is held by
// another program past the retries (InUse) or cannot be opened or read to
// its end (Unreadable, with the error) is not replaced by anything: the
// load returns false, with the record zero and nothing built, and may be
// made again. Such a configuration is never replaced by a record that was
// not loaded from it.
bool LoadConfiguration(const Notify& notify);

// What an import of the keyword text did.
struct Imported {
  // kIoOk; otherwise the I/O result of the open or read of a text that is
  // there but cannot be read, and no record was built.
  int result = platform::kIoOk;
  int ignored_lines = 0;
};
// Builds a new record in the zeroed TheConfig from the keyword text at the
// configuration path, or from the built-in defaults when there is no file
// to open.
Imported ImportLegacyText();

// Asked SaveChanges; true means yes. When the file was changed by another
// program since the load, asked ChangedByAnother next.
using Confirm = std::function<bool(const StoreEvent& question)>;
// A save holds the replace lock (platform::ReplaceLock) from its checks to
// the rename, waiting for another saver as for a file in use (told
// WaitingForSave). It refuses at once what CheckReplace refuses. It tells
// how it failed (SaveFailed, InUse or UntrustedLink), and BackupMade when it
// kept the replaced file. A record that no load left (LoadState::complete)
// is never written: NothingToSave.
enum class SaveOutcome {
  NothingToSave,
  Declined,
  Written,
  Failed,
  KeptOtherVersion,  // changed by another program, and not to be overwritten
};
SaveOutcome SaveConfiguration(const Confirm& confirm, const Notify& notify = {});
// A save once more after one that failed, without the question SaveChanges
// but with every check: a file another program changed since is asked about
// again (without confirm, it is overwritten unasked).
//
// Either save recounts every count byte, raises the revision (RaiseRevision)
// and replaces the file with the record. A file that was not loaded as the record, or that another program
// changed since, is first kept as BackupPath(). When it cannot be written
// or kept, the old file is unchanged. A record written is both snapshots,
// and the file as loaded.
SaveOutcome RetrySave(const Confirm& confirm, const Notify& notify = {});

// What the writing step of a save does to the record before it writes it:
// every count byte recounted, the revision raised.
void PrepareToWrite(ConfigRecord& record);

// Whether a save would write: a load left a record, and it differs from the
// file as loaded, it is new, or an entry was deleted.
bool SaveIsDue();

// Takes the save lock, waiting for another saver as a save does (told
// WaitingForSave), and holds it to the end of the next save: a program
// that loads, changes and saves in one go takes it before it loads, so that
// no other such program's save comes in between, and runs that change
// different values all keep theirs. False when another saver held it past
// the retries (told InUse).
bool HoldSaveLock(const Notify& notify = {});

// Whether the record was edited since the load (or the last save) left it:
// it differs from EditSnapshot, or an entry was deleted since. Never
// before a load completed.
bool HasChanges();

// Whether the file under the configuration path is no longer the one that
// was loaded (another program wrote, replaced or created it). A file that
// is gone counts as unchanged: there is nothing of anyone's to lose.
bool ChangedSinceLoad();

// Where a save keeps the file it replaces: the configuration file's name
// with the extension .BAK, beside it ("TEST.CFG": "TEST.BAK").
std::string BackupPath();

// An entry was deleted: the record counts as changed, both for the save
// question and as an edit, whatever its bytes are later.
void ForceSavePrompt();

}  // namespace config
