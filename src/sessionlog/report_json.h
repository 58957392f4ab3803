#pragma once
// The report as one JSON document, for a log pipeline that should not parse our text layout: every
// section and row as the .log holds them, with machine-readable forms beside the values where the text
// loses them (exact byte counts, ISO 8601 dates, flags as booleans, seconds of the timers).
// Its shape is data/nimbrel-report.schema.json, shipped beside the program.
#include <cstdint>
#include <optional>
#include <string>

#include "compare/log_reader.h"
#include "platform/local_time.h"

namespace nimbrel {

class App;

// What a run knows beyond its text.
struct ReportFacts {
    std::string version;   // the program's full version
    std::string logStamp;  // "20261224-093015" of the saved pair, empty when unsaved
    bool logSaved = false;
    std::optional<platform::LocalTime> sessionDate;
    struct Figures {
        uint64_t totalBytes = 0, availableBytes = 0;
    };
    std::optional<Figures> physical, pagefile, virtualMemory;
    std::optional<uint32_t> memoryLoadPercent;
};

// The facts of the latest run of app.
ReportFacts RunFacts(const App& app);

// "2026-12-24T09:30:15" (local time, as the log shows it).
std::string IsoDateTime(const platform::LocalTime& t);

// The document, indented, ending with a line end.
std::string ReportJson(const SavedLog& log, const ReportFacts& facts);

// The identifier the document's "format" member holds; a later layout gets a new one.
inline constexpr const char* kReportJsonFormat = "nimbrel-report/1";

}  // namespace nimbrel
