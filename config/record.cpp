/*
 * Brings the eleven count bytes of a record back in step with its tables; CheckRecord reports a
 * count that differs from the entries in use, so this belongs after a change that fills or frees
 * entries.
 */
#include "config/record.h"

namespace config {

void RecountTables(ConfigRecord& r) {
  r.UpdateSemaphoreCount = CountInUse(r.UpdateSemaphores);
  r.SiteAkaCount = CountInUse(r.SiteAkas);
  r.InfobotResponseCount = CountInUse(r.InfobotResponses);
  r.RestrictedSiteCount = CountInUse(r.RestrictedSites);
  r.IgnoredAccountCount = CountInUse(r.IgnoredAccounts);
  r.EncodedFilePermissionCount = CountInUse(r.EncodedFilePermissions);
  r.ListMergerCount = CountInUse(r.ListMergers);
  r.MailboxRemapCount = CountInUse(r.MailboxRemaps);
  r.TableCount = CountInUse(r.Tables);
  r.BadHandleCount = CountInUse(r.BadHandles);
  r.AddressRemapCount = CountInUse(r.AddressRemaps);
}

}  // namespace config
