#pragma once
// The processing run: its document, where it was saved, and the flags that decide when a run starts.
#include <memory>
#include <optional>
#include <string>

#include "core/personal_details.h"
#include "core/session_log.h"
#include "platform/local_time.h"

namespace nimbrel {

struct PreviousLogSearch;  // core/previous_log_cache.h

struct RunState {
    SessionLog log;
    PersonalDetails personal;  // the personal values the document shows, for a redacted copy
    std::string logStamp;      // the stamp of the latest save
    std::optional<platform::LocalTime> sessionDate;  // the header's Session Date of the latest run
    bool logSaved = false;                           // both files of the latest run were written
    std::string saveFailure;     // why the latest run's log was not saved (empty when it was, or unknown)
    bool catalogueRead = false;  // modules.dat was read in this run (it is read once a run)
    bool processingDone = false;
    bool refreshRequested = false;
    bool firstActivationDone = false;
    bool running = false;  // a run is under way (its events may arrive while it pumps)
    std::shared_ptr<PreviousLogSearch>
        previousLogSearch;  // the previous log: remembered, or read on the side
};

}  // namespace nimbrel
