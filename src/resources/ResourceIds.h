#pragma once

// Numbers of the program's resources: dialogs, controls, commands, menus, icons and
// texts. A control's number is also the id of its tooltip text in the string table.
namespace velkaro::res {

// Dialogs
constexpr int kAboutDialog = 100;
constexpr int kMainDialog = 102;
constexpr int kTriggersPage = 155;
constexpr int kStatisticsPage = 156;
constexpr int kGeneralPage = 157;
constexpr int kLogFilePage = 160;
constexpr int kReportPage = 162;
constexpr int kHostListDialog = 163;
constexpr int kRulesDialog = 165;
constexpr int kAddRuleDialog = 166;
constexpr int kAddHostDialog = 167;
constexpr int kLocalTriggersDialog = 168;
constexpr int kProgressDialog = 179;
constexpr int kViewLogDialog = 220;

// The framework's OK and Cancel buttons
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kUpdateCheckDialog = 131;
constexpr int kFeedbackDialog = 138;
constexpr int kCommunicatorDialog = 142;
constexpr int kWwwPage = 170;
constexpr int kWwwTagsHostPage = 180;
constexpr int kWwwTagsSettingsPage = 181;
constexpr int kWwwTagsResourcesPage = 182;
constexpr int kAudioPage = 184;
constexpr int kVisualPage = 205;
constexpr int kResourceTriggeredDialog = 217;
constexpr int kEmailPage = 161;
constexpr int kEmailMessageDialog = 171;
constexpr int kEmailTagsHostPage = 174;
constexpr int kEmailTagsSettingsPage = 176;
constexpr int kEmailTagsResourcesPage = 178;
constexpr int kEmailWizardHostPage = 206;
constexpr int kEmailWizardSettingsPage = 207;
constexpr int kEmailWizardResourcesPage = 208;

// Icons, menus, accelerators
constexpr int kMainIcon = 128;
constexpr int kMainMenu = 128;
constexpr int kMainAccelerators = 128;
constexpr int kTrayIconId = 129;
constexpr int kTrayMenu = 129;
constexpr int kHostIcon = 218;
constexpr int kResourceIcon = 219;

// Main window controls
constexpr int kBootTime = 1005;
constexpr int kStatus = 1006;
constexpr int kMemUsed = 1007;
constexpr int kMemPages = 1008;
constexpr int kMemPagefile = 1009;
constexpr int kCountdown = 1011;
constexpr int kCpuLoad = 1015;
constexpr int kProcesses = 1016;
constexpr int kThreads = 1017;
constexpr int kDiskRead = 1020;
constexpr int kDiskWrite = 1021;
constexpr int kNetReceive = 1022;
constexpr int kNetSend = 1024;
constexpr int kHostBox = 1026;
constexpr int kConnect = 1027;
constexpr int kProcessorBox = 1029;
constexpr int kNetworkBox = 1031;
constexpr int kDiskTotal = 1032;
constexpr int kDiskBox = 1033;
constexpr int kTop10Box = 1039;
constexpr int kNetTotal = 1197;
constexpr int kUptime = 1326;
constexpr int kWindowsInfo = 1327;
constexpr int kInstalledInfo = 1328;
constexpr int kBiosInfo = 1329;

// The ten Top 10 rows: name and value labels.
constexpr int kTop10NameIds[10] = {1185, 1187, 1189, 1190, 1047, 1048, 1049, 1050, 1051, 1052};
constexpr int kTop10ValueIds[10] = {1019, 1023, 1025, 1174, 1030, 1034, 1035, 1036, 1037, 1038};

// About dialog controls
constexpr int kAboutVersion = 1010;
constexpr int kAboutNotice = 1014;
constexpr int kAboutSupportMail = 1151;
constexpr int kAboutWebSite = 1153;
constexpr int kAboutBuildDate = 1167;

// General page
constexpr int kWindowFxBox = 1137;
constexpr int kCheckUpdatesBox = 1138;
// Beyond the original controls: load in the tray, and the History window.
constexpr int kTrayLoadIconBox = 2550;
constexpr int kHistoryWindow = 2551;
constexpr int kHistoryHostLabel = 2552;
constexpr int kHistoryCharts = 2553;
constexpr int kXButtonQuitBox = 1139;
constexpr int kLaunchTrayBox = 1090;
constexpr int kShowTooltipsBox = 1116;
constexpr int kBalloonTipsBox = 1209;
constexpr int kMultipleInstancesBox = 1217;

// Statistics page
constexpr int kQueryIntervalBox = 1069;
constexpr int kBandwidth = 1078;
constexpr int kWhenLabel = 1086;
constexpr int kProcessesLabel = 1087;
constexpr int kTop10ActiveBox = 1117;
constexpr int kAverageActiveBox = 1118;
constexpr int kProcessCountList = 1177;
constexpr int kTop10MinDisBox = 1230;

// Settings sheets beyond the numbered controls: 2000-2099.
// The twelve trigger boxes of the Triggers page and the Local Triggers dialog, one per
// resource: kTriggerBoxFirst + the resource's place in the fixed resource order.
constexpr int kTriggerBoxFirst = 2000;
// Log File page
constexpr int kLogActiveBox = 2020;
constexpr int kLogEventsList = 2021;
constexpr int kLogEventsLabel = 2022;
constexpr int kLogFilenameBox = 2023;
constexpr int kLogBrowse = 2024;
constexpr int kLogClear = 2025;
// Report page
constexpr int kReportActiveBox = 2030;
constexpr int kReportAverageBox = 2031;
constexpr int kReportIntervalBox = 2032;
constexpr int kReportIntervalLabel = 2033;
constexpr int kReportFilenameBox = 2034;
constexpr int kReportBrowse = 2035;
constexpr int kReportClear = 2036;
// View Log dialog controls (ids beyond the original dialogs)
constexpr int kViewLogList = 2090;
constexpr int kViewLogFirstEntry = 2091;
constexpr int kViewLogLastEntry = 2092;
constexpr int kViewLogEntries = 2093;
constexpr int kViewLogLastProblem = 2094;
constexpr int kViewLogLastCondition = 2095;
constexpr int kViewLogLastAction = 2096;
// Controls of the maker's web services (update check, communicator, feedback)
constexpr int kWebOk = 1;
constexpr int kWebCancel = 2;
constexpr int kFeedbackAbout = 1018;
constexpr int kVersionHistory = 1157;
constexpr int kFeedbackComment = 1158;
constexpr int kWebLink = 1159;
constexpr int kFeedbackEmail = 1160;
constexpr int kFeedbackProblem = 1161;
constexpr int kFeedbackUsed = 1162;
constexpr int kFeedbackSubmit = 1165;
constexpr int kCommunicatorMessage = 1166;
constexpr int kWebStatus = 1178;

// WWW page and its help sheet
constexpr int kWwwActive = 2400;
constexpr int kWwwHostChange = 2401;
constexpr int kWwwInterval = 2402;
constexpr int kWwwScriptUrl = 2403;
constexpr int kWwwHelp = 2404;
constexpr int kWwwTagsIntroduction = 2410;
constexpr int kWwwTagsList = 2411;

// Visual page (numbers of the notices' own range, 2100 to 2199)
constexpr int kVisualBalloon = 2100;
constexpr int kVisualDialog = 2101;
constexpr int kVisualEffect = 2102;
constexpr int kVisualFlash = 2103;
constexpr int kVisualDuration = 2104;

// Audio page
constexpr int kAudioPrefix = 2110;
constexpr int kAudioResource = 2111;
constexpr int kAudioIp = 2112;

// Resource Triggered dialog: the texts it shows
constexpr int kTriggeredHostName = 2120;
constexpr int kTriggeredAddress = 2121;
constexpr int kTriggeredUptime = 2122;
constexpr int kTriggeredBootTime = 2123;
constexpr int kTriggeredResource = 2124;
constexpr int kTriggeredCurrentValue = 2125;
constexpr int kTriggeredTriggerValue = 2126;

// Host and rule dialogs beyond the numbered controls: 2200-2299.
// Add Host dialog
constexpr int kAddHostSingle = 2200;
constexpr int kAddHostRange = 2201;
constexpr int kAddHostName = 2202;
constexpr int kAddHostFirst = 2203;
constexpr int kAddHostLast = 2204;
constexpr int kAddHostVerify = 2205;
constexpr int kAddHostStoreIp = 2206;
// Progress window
constexpr int kProgressStatus = 2210;
// Host List dialog
constexpr int kHostListActive = 2220;
constexpr int kHostListBox = 2221;
constexpr int kHostListAdd = 2222;
constexpr int kHostListEdit = 2223;
constexpr int kHostListDelete = 2224;
constexpr int kHostListInterval = 2225;
constexpr int kHostListWindows = 2226;
constexpr int kHostListInstalled = 2227;
constexpr int kHostListBios = 2228;
constexpr int kHostListCpu = 2229;
constexpr int kHostListDisk = 2230;
constexpr int kHostListNetwork = 2231;
// Rules dialog
constexpr int kRulesActive = 2240;
constexpr int kRulesList = 2241;
constexpr int kRulesAdd = 2242;
constexpr int kRulesEdit = 2243;
constexpr int kRulesDelete = 2244;
constexpr int kRulesHost = 2245;
constexpr int kRulesResources = 2246;
constexpr int kRulesActions = 2247;
constexpr int kRulesExceed = 2248;
constexpr int kRulesTriggers = 2249;
// Add Rule dialog
constexpr int kAddRuleName = 2260;
constexpr int kAddRuleResources = 2261;
constexpr int kAddRuleHost = 2262;
constexpr int kAddRuleLocalTriggers = 2263;
constexpr int kAddRuleTriggers = 2264;
constexpr int kAddRuleExceed = 2265;
constexpr int kAddRuleVisual = 2266;
constexpr int kAddRuleAudio = 2267;
constexpr int kAddRuleEmail = 2268;
constexpr int kAddRuleEmailAddress = 2269;
// E-mail: the Email page, the message dialog, its tags help and wizard (2300-2399)
constexpr int kSmtpHostBox = 2300;
constexpr int kSmtpPortBox = 2301;
constexpr int kFromNameBox = 2302;
constexpr int kFromEmailBox = 2303;
constexpr int kEmailMessageButton = 2304;
// The Email page's secure delivery, below the controls above
constexpr int kSmtpSecurityList = 2310;
constexpr int kSmtpUserBox = 2311;
constexpr int kSmtpPasswordBox = 2312;
constexpr int kSmtpForgetPassword = 2313;
constexpr int kSmtpPasswordState = 2314;
constexpr int kSmtpCaFileBox = 2315;
constexpr int kSmtpPasswordFileBox = 2316;
constexpr int kEmailSubjectBox = 2320;
constexpr int kEmailBodyBox = 2321;
constexpr int kEmailWizardButton = 2322;
constexpr int kEmailHelpButton = 2323;
constexpr int kEmailTagsIntroduction = 2325;
constexpr int kEmailTagsList = 2326;
// The wizard's check boxes: kEmailWizardBoxFirst + the box's place over all three pages.
constexpr int kEmailWizardBoxFirst = 2330;

// Alerts that go beyond the numbered controls: 2500-2549 (culprits and recovery); 2550-2599 are the
// History window's and the tray's.
constexpr int kRulesRecoveryNotice = 2500;  // Rules dialog
constexpr int kTriggeredProcesses = 2501;   // Resource Triggered dialog, group "Processes"
// The fleet (every host at once, beyond the numbered controls): 2600-2699.
// Fleet window
constexpr int kFleetDialog = 2600;
constexpr int kFleetHosts = 2601;
constexpr int kFleetSummary = 2602;
// Host List dialog
constexpr int kHostListFleetActive = 2610;

// Commands
constexpr int kCmdMaximize = 32771;
constexpr int kCmdMinimize = 32772;
constexpr int kCmdCheckUpdates = 32773;
constexpr int kCmdFeedback = 32774;
constexpr int kCmdCommunicator = 32775;
constexpr int kCmdGlobalSettings = 32777;
constexpr int kCmdNotificationSettings = 32784;
constexpr int kCmdRules = 32786;
constexpr int kCmdHostList = 32787;
constexpr int kCmdViewLog = 32788;
constexpr int kCmdHistory = 32790;
constexpr int kCmdFleet = 32791;
constexpr int kCmdAbout = 57664;
constexpr int kCmdExit = 57665;

// Texts
constexpr int kAppTitle = 57344;
constexpr int kMsgRemoteRegistry = 57678;
constexpr int kMsgNotNt = 57679;
constexpr int kMsgPrivileges = 57680;
constexpr int kMsgNoPdh = 57687;
constexpr int kMsgNoPdhFunctions = 57688;

}  // namespace velkaro::res
