/*
 * Prepares what a website update posts and where it goes. gatherWebsiteForm first copies the
 * settings next to the host's snapshot, and buildWebsiteForm then formats only that copy, so a
 * setting changed meanwhile cannot alter a form half built. The address functions are separate
 * from this: one splits a script address for posting, the other tests a typed one.
 */
#include "web/WebsiteForm.h"

#include <fmt/format.h>

#include <iterator>

#include "base/AppSettings.h"
#include "base/RegistryLayout.h"
#include "platform/text/NoCase.h"
#include "web/FormEncoding.h"

namespace velkaro {
namespace {

std::string_view yesNo(bool on) {
    return on ? "Yes" : "No";
}

// Settings are held unsigned but sent as signed numbers: values from 2147483648 up turn negative,
// and 4294967295 is sent as -1.
std::int32_t signed32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

WebsiteFormValues gatherWebsiteForm(MonitorSnapshot host, const AppSettings& settings) {
    WebsiteFormValues v;
    v.host = std::move(host);
    // A flag counts as on only when its setting is exactly 1; any other number is off.
    v.averages = settings.statistics.averageActive.load() == 1;
    v.hostListActive = settings.hosts.hostListActive.load() == 1;
    v.rulesActive = settings.rules.rulesActive.load() == 1;
    v.hostChange = settings.www.hostChange.load() == 1;
    v.hostListInterval = settings.hosts.hostListInterval.load();
    v.wwwInterval = settings.www.interval.load();
    v.queryInterval = settings.statistics.queryInterval.load();
    return v;
}

std::string buildWebsiteForm(const WebsiteFormValues& v) {
    std::string form;
    // The iterator appends to form itself, so it stays usable across the calls below without
    // taking back what format_to returns.
    auto out = std::back_inserter(form);
    const MonitorSnapshot& h = v.host;
    for (const ResourceKind kind : kAllResources) {
        const std::int64_t value = v.averages ? h.totals.average(kind) : h.current.value(kind);
        // The empty form marks the first field, the only one without a leading "&". The value is
        // cut to its low 32 bits and read as signed, so 3000000000 is sent as -1294967296.
        fmt::format_to(out, "{}{}={}", form.empty() ? "" : "&", namesOf(kind).formField,
                       static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF)));
    }
    fmt::format_to(out, "&AVERAGEVALUES={}&HOSTLISTACTIVE={}&RULESACTIVE={}&WWWHOSTCHANGE={}",
                   yesNo(v.averages), yesNo(v.hostListActive), yesNo(v.rulesActive),
                   yesNo(v.hostChange));
    fmt::format_to(out, "&HOSTLISTINTERVAL={}&WWWINTERVAL={}&QUERYINTERVAL={}",
                   signed32(v.hostListInterval), signed32(v.wwwInterval),
                   signed32(v.queryInterval));
    fmt::format_to(out, "&HOST={}&IP={}", h.hostName, h.hostAddress);
    fmt::format_to(out, "&UPDAYS={}&UPHOURS={}&UPMINUTES={}&UPSECONDS={}", h.uptime.days,
                   h.uptime.hours, h.uptime.minutes, h.uptime.seconds);
    fmt::format_to(out, "&APPVERSION={}&BOOTDATE={}&BOOTTIME={}", registry::kProgramVersion,
                   encodeFormText(h.bootDate), encodeFormText(h.bootTime));
    return form;
}

ScriptAddress splitScriptUrl(std::string_view scriptUrl) {
    const std::size_t slash = scriptUrl.find('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    // The slash stays with the path: "host:80/cgi/x" gives "host:80" and "/cgi/x?".
    return {std::string(scriptUrl.substr(0, slash)), std::string(scriptUrl.substr(slash)) + "?"};
}

bool scriptUrlValid(std::string_view typed) {
    std::string lower(typed);
    for (char& c : lower) {
        c = lowerAscii(c);
    }
    return lower.find('/') != std::string::npos && lower.find("http:") == std::string::npos &&
           lower.find("//") == std::string::npos && lower.find('?') == std::string::npos;
}

}  // namespace velkaro
