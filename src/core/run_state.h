#pragma once
// The processing run: its document, where it was saved, and the flags that decide when a run starts.
#include <optional>
#include <string>

#include "core/session_log.h"
#include "platform/clock.h"

namespace nimbrel {

struct RunState {
    SessionLog log;
    std::string logStamp;                            // the stamp of the latest save
    std::optional<platform::LocalTime> sessionDate;  // the header's Session Date of the latest run
    bool logSaved = false;                           // both files of the latest run were written
    bool processingDone = false;
    bool refreshRequested = false;
    bool firstActivationDone = false;
    bool running = false;  // a run is under way (its events may arrive while it pumps)
};

}  // namespace nimbrel
