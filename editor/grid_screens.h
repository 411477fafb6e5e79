// The five screens of the advanced setup menu that show every slot of their
// table at once, as a grid of form fields: there is no Ins or Del, an entry
// is filled by typing into its slot and freed by clearing it.
#pragma once

namespace editor {

// 15 pairs of mailbox names: mail to the source goes to the target.
void EditMailboxRemaps();
// 10 pairs of FidoNet addresses, completed from the site address.
void EditAddressRemaps();
// The nine site addresses after the main one.
void EditSiteAkas();
// The security level up to which posting is limited, and how many posts.
void EditPostingLimits();
// The flag that marks users who chose a userid, the userid length limits
// and the first 22 bad handles.
void EditCustomUseridOptions();

}  // namespace editor
