// Sending the log by e-mail to a local SMTP server (aiosmtpd on 127.0.0.1): the body holds the whole log
// and the two files are attached, as modOutlook.SendEmail sends them.
#include <benchmark/benchmark.h>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/smtp_server.h"

namespace {

void BM_SendLog(benchmark::State& state) {
    nimbrel::test::SmtpServer server(false, true);
    nimbrel::test::TempDir dir;
    const size_t size = static_cast<size_t>(state.range(0));
    std::string log;
    while (log.size() < size) log += "Physical Memory Available\t: 4,294,967,296 bytes (4.00 GB)\r\n";
    log.resize(size);
    nimbrel::test::writeFile(dir.file("NB-x.log"), log);
    nimbrel::test::writeFile(dir.file("NB-x.rtf"), "{\\rtf1\\ansi " + log + "}");
    platform::CurlMail mail;
    platform::MailServer to;
    to.url = server.url();
    to.from = "tester@localhost";
    const platform::MailMessage message{"Brindle Works <support@brindleworks.example>",
                                        "Brindle Works Nimbrel Log - x",
                                        log,
                                        {dir.file("NB-x.log"), dir.file("NB-x.rtf")}};
    for (auto _ : state) {
        auto result = mail.send(to, message, {});
        if (!result.sent()) state.SkipWithError(result.detail.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SendLog)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
