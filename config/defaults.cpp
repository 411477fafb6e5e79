/*
 * Fills a configuration record with starting values: fixed texts and numbers for single fields,
 * and the short tables below for the first slots of the lists. Whatever is not assigned keeps its
 * content, so the caller has to zero the record beforehand.
 */
#include "config/defaults.h"

#include <string>

#include "base/text.h"

namespace config {
namespace {

constexpr std::string_view kRestrictedSites[] = {"LISTSERV", "GOPHER", "ARCHIE", "MAJORDOMO", "FTP", "FILESERV"};
constexpr std::string_view kUpdateSemaphores[] = {"M:\\FD\\FDRESCAN.NOW", "M:\\FD\\FMRESCAN.NOW"};
constexpr std::string_view kBadHandles[] = {"MAIL-DAEMON", "POSTMASTER"};
struct Remap {
  std::string_view from, to;
};
constexpr Remap kMailboxRemaps[] = {{"ROOT", "SYSOP"}, {"POSTMASTER", "SYSOP"}};

}  // namespace

void ApplyDefaults(ConfigRecord& r, std::string_view gateway_dir) {
  r.UucpAddress = kDefaultUucpAddress;
  r.SiteAddress = kDefaultSiteAddress;
  r.SiteAkas[0] = kDefaultSiteAddress;
  r.Domain = kDefaultDomain;
  r.ServerName = "mail-daemon";
  r.NetmailPath = "M:\\FD\\NETMAIL\\";
  r.MessageBasePath = "M:\\RA\\JAMBASE\\EMAIL";
  // AddSlash changes its argument, so it works on a copy. It adds a missing slash: "/gate" gives
  // "/gate/NORVANE.LOG".
  std::string log = std::string(gateway_dir);
  r.LogFile = base::AddSlash(log) + std::string(kDefaultLogName);
  r.UserBasePath = "M:\\RA\\MSGBASE\\USERS.BBS";

  // The loop bounds come from the source tables, so a name added there needs a free slot in the
  // record's array as well.
  for (std::size_t i = 0; i < std::size(kUpdateSemaphores); ++i) r.UpdateSemaphores[i] = kUpdateSemaphores[i];
  for (std::size_t i = 0; i < std::size(kRestrictedSites); ++i) r.RestrictedSites[i].Site = kRestrictedSites[i];
  for (std::size_t i = 0; i < std::size(kMailboxRemaps); ++i) {
    r.MailboxRemaps[i].From = kMailboxRemaps[i].from;
    r.MailboxRemaps[i].To = kMailboxRemaps[i].to;
  }
  for (std::size_t i = 0; i < std::size(kBadHandles); ++i) r.BadHandles[i] = kBadHandles[i];

  r.CacheTables = 1;
  r.ImportAllAsPublic = 1;
  r.CheckDumbAddresses = 1;
  r.ConvertBangPaths = 1;
  r.DeleteKludges = 1;

  r.MinHandleLength = 4;
  r.MaxHandleLength = 12;
}

}  // namespace config
