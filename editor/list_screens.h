// The tables edited entry by entry, each a ListScreen with its own rows
// and edit window. An edit window edits entry index (from 1), new or in
// use already, and tells whether the entry is in use afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// Restricted sites: a site and the flag that overrides its restriction.
void EditRestrictedSites();
std::string RestrictedSiteRowText(int index);
// True when the entry's site is in use afterwards. An entry in use whose
// site is cleared becomes "Empty": only Del frees it.
bool EditRestrictedSite(int index, bool is_new);

// Infobot responses: a trigger, its action, a file and a subject.
void EditInfobotResponses();
std::string InfobotRowText(int index);
bool EditInfobotResponse(int index, bool is_new);

// Table definitions: a name, an action and a file.
void EditTables();
std::string TableRowText(int index);
bool EditTableDef(int index, bool is_new);

// Mailing list mergers: a trigger, what it is matched on, a base name and
// whether outbound mail is restricted.
void EditListMergers();
std::string MergerRowText(int index);
bool EditListMerger(int index, bool is_new);

// The two lists of bare names.
enum class NameListKind : std::uint8_t { IgnoredAccounts = 1, EncodedFilePermissions = 2 };
void EditNameList(NameListKind kind);
// A cleared name becomes "Empty", so an entry in use stays in use; a new
// one is free again, with "Empty" left behind its length byte.
bool EditNameEntry(int index, bool is_new, NameListKind kind);

}  // namespace editor
