// The record a sysop starts from when there is no configuration at all.
#pragma once

#include <string_view>

#include "config/record.h"

namespace config {

// A node address and its first point, in FidoNet's European zone, that
// look like a real set-up and are obviously to be replaced.
inline constexpr std::string_view kDefaultSiteAddress = "2:250/100";
inline constexpr std::string_view kDefaultUucpAddress = "2:250/100.1";
inline constexpr std::string_view kDefaultDomain = "yoursite.example";
inline constexpr std::string_view kDefaultLogName = "NORVANE.LOG";

// Fills the zeroed record with the built-in defaults. The log file lies in
// gateway_dir (a host directory, where the gateway keeps its files). Count
// bytes stay 0: the save recounts.
void ApplyDefaults(ConfigRecord& record, std::string_view gateway_dir);

}  // namespace config
