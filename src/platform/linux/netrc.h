#pragma once
// The login a ~/.netrc file holds for a host, read by us rather than by libcurl: so that the mail client
// knows before it connects whether a credential would go out (and then insists on encryption), and so that
// no FIFO or device under that name can hold the program in open() or read().
#include <optional>
#include <string>
#include <string_view>

namespace platform::lx {

struct NetrcLogin {
    std::string user, password;
};

// The login for host in the text of a netrc file: the first "machine" entry naming host (compared without
// regard to case), or the "default" entry where no machine entry came before it. With user set, only an
// entry of that login counts. Tokens are separated by blanks; a token may be quoted ("...", with \" \\ \n
// \r \t); a token that starts with '#' makes the rest of its line a comment; "macdef" skips its macro up
// to an empty line. Nothing when no entry applies or the entry names neither a login nor a password.
std::optional<NetrcLogin> netrcLoginFor(std::string_view text, std::string_view host,
                                        std::string_view user = {});

// Netrc files larger than this are not read: a file of credentials is a few lines.
inline constexpr size_t kNetrcMaxBytes = 1 << 20;

// The text of the netrc file at path; nothing when it is missing, unreadable, larger than kNetrcMaxBytes,
// or anything but a regular file (a FIFO, a device, a folder). Opening it never blocks.
std::optional<std::string> readNetrcFile(const std::string& path);

// Where libcurl and ftp look for it: $HOME/.netrc, or the home folder of the user's account entry.
std::string defaultNetrcPath();

}  // namespace platform::lx
