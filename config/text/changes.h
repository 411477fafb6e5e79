// What changes from one record to another, a line each, in the notation of
// the document and with the keys --get takes, so that scripts and reviews
// can read them:
//
//   general.domain: 'old.example' -> 'new.example'
//   restricted_site.7: added {site = 'FOO', flag_override = 'B3'}
//   restricted_site.2: deleted {site = 'GOPHER', flag_override = 'No'}
//   mailbox_remap.1.to: 'SYSOP' -> 'JOE'
//
// In the order of the document. A list screen's entries are compared as a
// sequence: an entry deleted (the later ones moving up) or added is one
// line, and an entry changed in its place is a line for each of its
// changed values. A form's slots (the remappings, the site addresses, the
// bad handles) are compared slot by slot, as their screens show them.
// Bytes the document does not show (behind a text's length, reserved ones)
// give no line.
#pragma once

#include <string>
#include <vector>

#include "config/record.h"

namespace config::text {

std::vector<std::string> ChangeLines(const ConfigRecord& from, const ConfigRecord& to);

}  // namespace config::text
