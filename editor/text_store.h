// How the commands without a terminal load and save the configuration:
// through the store, as the editor does, with each event said in a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "config/text/document.h"

namespace editor {

// What a command says: its results, and its errors and warnings.
struct TextOutput {
  std::string out;
  std::string err;
};

// Adds "norvcfg: line" to stream.
void Say(std::string& stream, std::string_view line);

// Loads the record as the editor does. A file that is there but cannot be
// read is not replaced by anything: false, with the reason told.
bool LoadForText(TextOutput& output);
// Loads for a command that saves at once: the save lock first, held to the
// end of the save, so that the saves of commands run side by side (each
// setting its own value) follow one another and every one is kept.
bool LoadToSaveForText(TextOutput& output);

// The comment lines an export begins with.
std::vector<std::string> DocumentHeading();

// Saves through the store, as the editor's save does; the command stands
// for the operator's yes. Whether to overwrite what another program wrote
// since the load is asked of overwrite; without it, never. Returns the
// exit code.
using OverwriteQuestion = std::function<bool(const config::StoreEvent& question)>;
int SaveForText(TextOutput& output, const OverwriteQuestion& overwrite = {});

// "board.toml:15:1: ", "board.toml:7: " without a column, "board.toml: "
// without a line, "" for an assignment of --set.
std::string Place(std::string_view source, int line, int column = 0);
// "board.toml:15:1: general.site_adress: no such key ...": a refusal named
// in source.
std::string RefusalLine(const config::text::Refused& refused, std::string_view source);
// Each value stored as its screen stores it, not as given, in a line of
// standard error.
void TellStoredOtherwise(const std::vector<config::text::StoredOtherwise>& told, std::string_view source,
                         TextOutput& output);
// Each refusal in a line of standard error, and that nothing was written;
// returns the exit code.
int RefuseChanges(const std::vector<config::text::Refused>& refusals, std::string_view source,
                  TextOutput& output);

}  // namespace editor
