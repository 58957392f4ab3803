#pragma once
// What the libcurl clients shared by every system need of the system they run on. Each backend (linux/,
// windows/) defines these for its own.
#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace platform::curlx {

// curl_global_init, once per process; called by every client of libcurl before its first handle.
void initCurl();
// Before a transfer that may speak TLS: whatever the TLS library needs first (its configuration).
void prepareTls();
// A transfer's error text with the TLS library's own words where it left them out.
std::string withTlsErrorTexts(std::string message);

// A socket for libcurl, one no child process inherits; CURL_SOCKET_BAD on failure.
curl_socket_t openSocket(int family, int type, int protocol);
// Shuts both directions down, which wakes any wait on the socket in another thread.
void shutdownSocket(curl_socket_t s);
int closeSocket(curl_socket_t s);
// Bytes are waiting to be read on the socket now (looked at without taking them or waiting).
bool bytesWaiting(curl_socket_t s);
// In the calling thread: a write to a connection the peer closed fails instead of ending the program.
void ignoreBrokenPipe();

std::tm localTime(std::time_t t);
// The offset of local time from UTC in minutes at t, for the Date header.
long utcOffsetMinutes(std::time_t t);
// Opens a file named by a UTF-8 path for reading bytes; null when it cannot be read.
std::FILE* openForReading(const std::string& path);
// The file name of a path, after its last separator.
std::string baseName(const std::string& path);

}  // namespace platform::curlx
