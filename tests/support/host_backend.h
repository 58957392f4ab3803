#pragma once
// The one place the test fakes name a backend: the real file system, settings file, HTTP and mail of the
// system the tests are built for (its SMTP client for the mail). The fakes build on these names only, so the
// same fakes, and the logic's tests that use them, build and run against either backend.
#ifdef _WIN32
#include "platform/windows/backends.h"
#else
#include "platform/linux/backends.h"
#endif

namespace nimbrel::test {

#ifdef _WIN32
using HostFileSystem = platform::WindowsFileSystem;
using HostProfile = platform::WindowsProfile;
using HostHttp = platform::WinInetHttp;
using HostMail = platform::CredentialSmtpMail;
#else
using HostFileSystem = platform::LinuxFileSystem;
using HostProfile = platform::LinuxProfile;
using HostHttp = platform::CurlHttp;
using HostMail = platform::CurlMail;
#endif

}  // namespace nimbrel::test
