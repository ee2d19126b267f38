#include "web/gui/CWwwTagsHelpSheet.h"

#include "resources/ResourceIds.h"

namespace velkaro {
namespace {

const std::vector<ui::TagsHelpPage>& tagPages() {
    static const std::vector<ui::TagsHelpPage> pages = {
        {res::kWwwTagsHostPage,
         "Host",
         {{"IP", "IP address of current host"},
          {"HOST", "Hostname of current host"},
          {"UPDAYS", "Number of days current host has been up"},
          {"UPHOURS", "Number of hours current host has been up"},
          {"UPMINUTES", "Number of minutes current host has been up"},
          {"UPSECONDS", "Number of seconds current host has been up"},
          {"BOOTDATE", "The date current host was booted"},
          {"BOOTTIME", "The time current host was booted"}}},
        {res::kWwwTagsSettingsPage,
         "Settings",
         {{"APPVERSION", "The version of this application"},
          {"HOSTLISTACTIVE", "If host list is active or not (Yes/No)"},
          {"HOSTLISTINTERVAL", "Interval in minutes between hosts (1-60)"},
          {"WWWINTERVAL", "Interval in minutes between website updates (1-60)"},
          {"WWWHOSTCHANGE", "If update of website is forced when host changes"},
          {"AVERAGEVALUES", "If values are average or not (Yes/No)"},
          {"QUERYINTERVAL", "Interval in seconds between queries (1-60)"}}},
        {res::kWwwTagsResourcesPage,
         "Resources",
         {{"MEMUSED", "Current memory usage (MB)"},
          {"MEMPAGES", "Current pages/sec"},
          {"MEMPAGEFILE", "Current pagefile usage (%)"},
          {"DISKREAD", "Number of read requests (%)"},
          {"DISKWRITE", "Number of write requests (%)"},
          {"DISKTOTAL", "Total rate of bytes transferred (kB/sec)"},
          {"CPULOAD", "Current CPU usage (%)"},
          {"CPUPROCESS", "Current number of processes"},
          {"CPUTHREAD", "Current number of threads"},
          {"NETRECEIVE", "Rate of received bytes (kB/sec)"},
          {"NETSEND", "Rate of sent bytes (kB/sec)"},
          {"NETTOTAL", "Total rate of sent/received bytes (kB/sec)"}}},
    };
    return pages;
}

ui::TagsHelpTexts helpTexts() {
    return {QStringLiteral("WWW Tags Help"),
            QStringLiteral("Introduction"),
            QStringLiteral("All these tags are posted to the CGI-script on the webserver. Look at "
                           "the example ASP and Perl scripts to see how you can use these tags to "
                           "build network status report pages for your website."),
            res::kWwwTagsIntroduction,
            QStringLiteral("Tags"),
            res::kWwwTagsList};
}

}  // namespace

CWwwTagsHelpSheet::CWwwTagsHelpSheet(QWidget* owner)
    : ui::TagsHelpSheet(owner, helpTexts(), tagPages()) {}

}  // namespace velkaro
