#pragma once
// The latest e-mail the program tried to send.
#include <string>

namespace nimbrel {

struct EmailState {
    bool alwaysRedact = false;  // every e-mail of this process hides the personal details (--redact)
    int attempts = 0;           // sends started since the program began
    bool sending = false;       // a send is under way (the window is pumped meanwhile)
    // The latest send's outcome.
    bool sent = false;   // the message was handed to the mail server
    std::string status;  // the status bar text of its outcome
    std::string detail;  // the mail client's own words on a failure, for the record
    bool tried() const { return attempts > 0; }
};

}  // namespace nimbrel
