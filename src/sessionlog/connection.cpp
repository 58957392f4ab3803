#include "sessionlog/connection.h"

#include "core/app.h"
#include "core/app_config.h"
#include "core/machine_facts.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"
#include "sessionlog/sections.h"

namespace nimbrel {

namespace {
constexpr int kConnectMs = 2000;
constexpr int kTotalMs = 3000;
// The code the HTTP request object gives for a resource it cannot reach.
constexpr int32_t kResourceNotFound = -2146697211;

platform::HttpOptions requestOptions(App& app) {
    platform::HttpOptions o;
    o.connectTimeoutMs = kConnectMs;
    o.totalTimeoutMs = kTotalMs;
    o.caFile = app.config.caFile;
    o.pumpIntervalMs = app.ui.pumpIntervalMs();
    if (o.pumpIntervalMs > 0) o.pump = [&app] { app.ui.pumpEvents(); };
    return o;
}
}  // namespace

std::string ParseCheckIp(std::string_view t) {
    const auto p = t.find("Address: ");
    if (p == std::string_view::npos) return "Error";
    const size_t s = p + 9;
    const char end = t.find(',', s) != std::string_view::npos ? ',' : '<';
    const auto e = t.find(end, s);
    if (e == std::string_view::npos) return "Error";
    return std::string(t.substr(s, e - s));
}

std::string pingUrl(App& app) { return app.config.vendorUrl + "/changelogs/ping.txt"; }

platform::HttpOptions pingOptions(App& app) {
    auto options = requestOptions(app);
    options.extraHeaderLines = {"Ranges: bytes:0-\r\n"};
    options.headersOnly = true;  // the figure is the Content-Length header; the body is never read
    return options;
}

long long Connectivity(App& app) {
    const auto response = app.platform.http.get(pingUrl(app), pingOptions(app));
    return LeadingNumber(response.header("Content-Length"));
}

void StartConnectionRequests(App& app) {
    // Both at once: the check-IP answer is simply not used when the connectivity test fails.
    app.platform.http.prefetch(
        {{pingUrl(app), pingOptions(app)}, {app.config.checkIpUrl, requestOptions(app)}});
}

std::string ExternalIpAddress(App& app) {
    const auto response = app.platform.http.get(app.config.checkIpUrl, requestOptions(app));
    if (!response.completed)
        platform::raise(kResourceNotFound, "The check-IP page " + app.config.checkIpUrl +
                                               " could not be fetched: " + response.error);
    return ParseCheckIp(response.body);
}

void WriteConnectionDetails(App& app, Step& step) {
    auto& log = app.run.log;
    long long figure = 0;
    step([&] { figure = Connectivity(app); });
    step([&] { app.ui.setStatus("Getting Connection Details ..."); });
    step([&] { Banner(app.run.log, "Connection Details"); });
    if (figure != 0) {
        std::string local, external;
        step([&] { local = LocalIpAddress(app); });
        step([&] { external = ExternalIpAddress(app); });
        step([&] {
            log.append(Row("IP Address", 3, local) + Row("External IP Address", 2, external));
            app.run.personal.insert(app.run.personal.end(),
                                    {{PersonalKind::Address, local}, {PersonalKind::Address, external}});
        });
    } else {
        step([&] {
            log.append(Row("IP Address", 3, "No network connection") +
                       Row("External IP Address", 2, "No network connection"));
        });
    }
    step([&] {
        const std::string domain = app.platform.system.domainName(), domainUser = DomainUser(app);
        log.append(Row("Domain Name", 3, domain) + Row("Domain\\User", 3, domainUser));
        const size_t cut = domainUser.find('\\');
        app.run.personal.insert(app.run.personal.end(), {{PersonalKind::Domain, domain},
                                                         {PersonalKind::Domain, domainUser.substr(0, cut)},
                                                         {PersonalKind::User, domainUser.substr(cut + 1)}});
        log.setIndent(0);
    });
}

}  // namespace nimbrel
