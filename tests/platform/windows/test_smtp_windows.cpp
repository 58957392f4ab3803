// The SMTP client of the Windows program under Wine, against SMTP servers on 127.0.0.1 that
// scripts/test-windows starts on the Linux side (tests/support/smtp_server.py): a plain one, one with
// STARTTLS and a certificate this test puts into the user's store of trusted roots, one that never
// answers the end of the message, and one that asks for a login (written here with CredWriteW).
// Each is named by NIMBREL_TEST_SMTP_<KIND> = "PORT|FOLDER" (its folder as a Windows path).
#include <gtest/gtest.h>

#include "win_test_support.h"
// After windows.h.
#include <wincred.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

using nimbrel::wintest::envText;
using nimbrel::wintest::TempFolder;

namespace {

struct Server {
    int port = 0;
    std::string folder;
    std::string url(const char* host = "127.0.0.1") const {
        return "smtp://" + std::string(host) + ":" + std::to_string(port);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(folder + "\\" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The server of that kind, or a failure when scripts/test-windows started none.
Server server(const char* kind) {
    const std::string value = envText((std::string("NIMBREL_TEST_SMTP_") + kind).c_str());
    const size_t bar = value.find('|');
    if (bar == std::string::npos) return {};
    return {std::stoi(value.substr(0, bar)), value.substr(bar + 1)};
}

#define NEED(s)                                                                                      \
    if ((s).port == 0) GTEST_SKIP() << "no SMTP servers started (scripts/test-windows starts them)"; \
    static_assert(true)

platform::MailServer serverAt(const std::string& url, bool requireTls = false) {
    platform::MailServer s;
    s.url = url;
    s.named = true;
    s.requireTls = requireTls;
    s.from = "Nimbrel <nimbrel@example.test>";
    return s;
}

// The user's trusted roots hold the STARTTLS server's certificate (a DER file) from here on.
void trustCertificate(const std::string& derFile) {
    std::ifstream in(derFile, std::ios::binary);
    const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(der.empty()) << derFile;
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    ASSERT_NE(root, nullptr) << GetLastError();
    const BOOL added = CertAddEncodedCertificateToStore(
        root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()),
        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(root, 0);
    ASSERT_TRUE(added) << error;
}

void storeCredential(const wchar_t* target, const wchar_t* user, const std::wstring& password) {
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = const_cast<wchar_t*>(target);
    c.UserName = const_cast<wchar_t*>(user);
    c.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.data()));
    c.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;
    ASSERT_TRUE(CredWriteW(&c, 0)) << GetLastError();
}

// Wine's Schannel leaves the server's certificate unchecked (Windows' own checks it against the store).
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

TEST(WindowsSmtp, APlainServerGetsTheMessageWithItsAttachmentByteForByte) {
    const Server s = server("PLAIN");
    NEED(s);
    TempFolder dir("nimbrel-smtp-ü");
    const std::string log = std::string("Übersicht\r\n\0\xff end\r\n", 18);
    std::FILE* out = _wfopen(platform::win::widePath(dir.file("NB-1.log")).c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(log.data(), 1, log.size(), out);
    std::fclose(out);
    platform::WindowsMail mail;
    int pumps = 0;
    platform::MailOptions options;
    options.pump = [&] { ++pumps; };
    const platform::MailServer to = serverAt(s.url());
    EXPECT_FALSE(mail.usesOutlook(to));
    ASSERT_TRUE(mail.available(to));
    const auto result = mail.send(
        to, {"Désk <help@example.test>", "Journal – café", "Grüße\r\n", {dir.file("NB-1.log")}}, options);
    ASSERT_TRUE(result.sent()) << result.detail;
    EXPECT_EQ(s.read("msg-1\\subject.txt"), "Journal – café");
    EXPECT_EQ(s.read("msg-1\\to.txt"), "Désk <help@example.test>");
    EXPECT_EQ(s.read("msg-1\\body.txt"), "Grüße\r\n");
    EXPECT_EQ(s.read("msg-1\\files\\NB-1.log"), log);
    EXPECT_NE(s.read("msg-1\\date.txt").find(" +0000"), std::string::npos) << s.read("msg-1\\date.txt");
    EXPECT_GT(pumps, 0);
}

TEST(WindowsSmtp, WithoutANamedServerTheClientIsOutlook) {
    platform::WindowsMail mail;
    EXPECT_TRUE(mail.usesOutlook(platform::MailServer{}));
}

// The same refusals as on every system: before anything goes out.
TEST(WindowsSmtp, AnAddressBeyondAsciiIsRefused) {
    const Server s = server("PLAIN");
    NEED(s);
    platform::WindowsMail mail;
    const auto result = mail.send(serverAt(s.url()), {"zoë@désk.example", "s", "b", {}}, {});
    EXPECT_EQ(result.failure, platform::MailFailure::NonAsciiAddress) << result.detail;
}

TEST(WindowsSmtp, StartTlsWithACertificateFromTheWindowsStore) {
    const Server s = server("TLS");
    NEED(s);
    platform::WindowsMail mail;
    if (!underWine()) {
        // Not yet trusted: refused, and nothing sent.
        const auto result =
            mail.send(serverAt(s.url("localhost"), true), {"help@example.test", "untrusted", "b", {}}, {});
        EXPECT_EQ(result.failure, platform::MailFailure::TlsFailed) << result.detail;
    }
    trustCertificate(envText("NIMBREL_TEST_SMTP_CERT"));
    // The server takes mail only after STARTTLS, and RequireTLS refuses a connection that stays plain.
    const auto result =
        mail.send(serverAt(s.url("localhost"), true), {"help@example.test", "trusted", "b", {}}, {});
    ASSERT_TRUE(result.sent()) << result.detail;
    EXPECT_EQ(s.read("msg-1\\subject.txt"), "trusted");
    EXPECT_NE(s.read("received").find("STARTTLS"), std::string::npos);
}

TEST(WindowsSmtp, TheLoginComesFromTheCredentialManagerOverTlsOnly) {
    const Server s = server("LOGIN");
    const Server plain = server("PLAIN_AUTH");
    NEED(s);
    trustCertificate(envText("NIMBREL_TEST_SMTP_CERT"));
    platform::WindowsMail mail;
    // No credential stored: the server refuses the mail.
    auto result = mail.send(serverAt(s.url("localhost")), {"help@example.test", "none", "b", {}}, {});
    EXPECT_FALSE(result.sent());
    storeCredential(L"localhost", L"technician", L"s3cret-Ü");
    result = mail.send(serverAt(s.url("localhost")), {"help@example.test", "logged in", "b", {}}, {});
    ASSERT_TRUE(result.sent()) << result.detail;
    EXPECT_EQ(s.read("msg-1\\subject.txt"), "logged in");
    EXPECT_NE(s.read("logins").find("technician s3cret-Ü"), std::string::npos) << s.read("logins");
    // A server offering AUTH but no encryption never gets the stored login.
    if (plain.port) {
        result = mail.send(serverAt(plain.url("localhost")), {"help@example.test", "plain", "b", {}}, {});
        EXPECT_EQ(result.failure, platform::MailFailure::LoginNeedsTls) << result.detail;
        EXPECT_EQ(plain.read("logins"), "");
        EXPECT_EQ(plain.read("received").find("s3cret"), std::string::npos);
    }
    CredDeleteW(L"localhost", CRED_TYPE_GENERIC, 0);
}

TEST(WindowsSmtp, AStallingServerEndsAtTheDeadlineAndThePumpGoesOn) {
    const Server s = server("STALL");
    NEED(s);
    platform::CredentialSmtpMail mail(1000, 1500);
    int pumps = 0;
    platform::MailOptions options;
    options.pump = [&] { ++pumps; };
    const auto result = mail.send(serverAt(s.url()), {"help@example.test", "s", "b", {}}, options);
    EXPECT_EQ(result.failure, platform::MailFailure::TimedOut) << result.detail;
    EXPECT_GT(pumps, 10);
}
