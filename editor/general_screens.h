// The three single-form screens at the top of the main menu.
#pragma once

namespace editor {

// Domain, server name and the site's FidoNet addresses.
void EditGeneralInformation();
// Netmail directory, user base, message base, log file, their types, and
// the update semaphores.
void EditFilePaths();
// The eleven Yes/No switches of mail processing.
void EditSystemOptions();

}  // namespace editor
