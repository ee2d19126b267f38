#pragma once

#include <string>
#include <string_view>

namespace velkaro::registry {

// Every key of the program lives below this key of HKEY_CURRENT_USER.
inline constexpr std::string_view kProductRoot = "Software\\Quorvane\\Velkaro";

// Key paths relative to the product root.
inline constexpr std::string_view kSettings = "Settings";
inline constexpr std::string_view kGeneral = "Settings\\General";
inline constexpr std::string_view kStatistics = "Settings\\Statistics";
inline constexpr std::string_view kTriggers = "Settings\\Triggers";
inline constexpr std::string_view kLogFile = "Settings\\Log File";
inline constexpr std::string_view kReport = "Settings\\Report";
inline constexpr std::string_view kWww = "Settings\\WWW";
inline constexpr std::string_view kEmail = "Settings\\Email";
inline constexpr std::string_view kVisual = "Settings\\Visual";
inline constexpr std::string_view kAudio = "Settings\\Audio";
inline constexpr std::string_view kHosts = "Settings\\Hosts";
inline constexpr std::string_view kHostsList = "Settings\\Hosts\\List";
inline constexpr std::string_view kHostsInformation = "Settings\\Hosts\\Information";
inline constexpr std::string_view kHostsMonitor = "Settings\\Hosts\\Monitor";
inline constexpr std::string_view kRules = "Settings\\Rules";
inline constexpr std::string_view kRulesList = "Settings\\Rules\\List";
inline constexpr std::string_view kRulesEmailBox = "Settings\\Rules\\Email Box";
inline constexpr std::string_view kRulesNameBox = "Settings\\Rules\\Name Box";
inline constexpr std::string_view kConnectBox = "Settings\\Connect Box";
inline constexpr std::string_view kInit = "Init";
inline constexpr std::string_view kInfo = "Info";

// Keys outside the product root (HKEY_CURRENT_USER).
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kAccountManager = "Software\\Microsoft\\Internet Account Manager";
inline constexpr std::string_view kAccounts =
    "Software\\Microsoft\\Internet Account Manager\\Accounts";

// The program's version as stored under Info\Version.
inline constexpr std::string_view kProgramVersion = "2.1";

// "Software\Quorvane\Velkaro\<relative>"; the product root itself for an empty path.
std::string productKey(std::string_view relative);
// The key of one rule: "Software\Quorvane\Velkaro\Settings\Rules\Rule<index>".
std::string ruleKey(int index);

}  // namespace velkaro::registry
