#include "sessionlog/accpac/accpac_login.h"

#include "core/app.h"
#include "core/procedure.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace nimbrel::modACCPAC {

void ACCPAC_Login(App& app) {
    // Sign-on steps whose failures are normal: each is skipped silently.
    Trace trace{app, "modACCPAC.ACCPAC_Login"};
    auto& a = app.accpac;
    const std::string version = modFunctions::RegReadString(
        app,
        "HKEY_CURRENT_USER\\Software\\ACCPAC INTERNATIONAL, INC.\\ACCPAC\\Survey\\LatestSMVersionTracked");
    a.signOnResult = 0;
    quietly([&] {
        if (!a.manager) a.manager = app.platform.accpac.createSessionManager();
    });
    quietly([&] {
        if (a.manager) a.manager->setApplicationId("CS");
    });
    quietly([&] {
        if (a.manager) a.manager->setApplicationVersion(version);
    });
    quietly([&] {
        if (a.manager) a.manager->setProgramName("CS0001");
    });
    quietly([&] {
        if (a.manager) a.manager->setServerName("");
    });
    quietly([&] {
        if (a.manager) a.manager->setAppHandle(0);
    });
    quietly([&] {
        a.session.reset();
        a.session = app.platform.accpac.createSession();
    });
    quietly([&] {
        if (a.manager && a.session) a.signOnResult = a.manager->signOn("", *a.session);
    });
    quietly([&] {
        if (a.signOnResult != 0 && a.session) a.companyLink = a.session->openCompanyLink(1, 0);
    });
}

}  // namespace nimbrel::modACCPAC
