#pragma once

// Numbers of the program's resources: dialogs, controls, commands, menus, icons and
// texts. A control's number is also the id of its tooltip text in the string table.
namespace velkaro::res {

// Dialogs
constexpr int kAboutDialog = 100;
constexpr int kMainDialog = 102;
constexpr int kAudioPage = 184;
constexpr int kVisualPage = 205;
constexpr int kResourceTriggeredDialog = 217;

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
