// Saved logs come back from a folder anyone may write to: any bytes must read without crashing, a log
// compared with itself differs in nothing, and the comparison of two halves gives the same lines
// whether the older one is held whole or met line by line as from its file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compare/indexed_log.h"
#include "compare/log_compare.h"
#include "compare/log_reader.h"

using namespace nimbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SavedLog log = ReadSavedLog(bytes);
    if (!CompareSavedLogs(log, log, true).differences.empty()) __builtin_trap();

    const std::string older = bytes.substr(0, size / 2), newer = bytes.substr(size / 2);
    const LogComparison whole = CompareSavedLogs(ReadSavedLog(older), ReadSavedLog(newer));
    IndexedLog held;
    TextLines newerLines(newer);
    const LogScan newerScan = ScanSavedLog(newerLines, held);
    held.finish(newerScan.isLog, newerScan.complete);
    StreamedComparison streamed(held, false);
    TextLines olderLines(older);
    const LogScan olderScan = ScanSavedLog(olderLines, streamed.older());
    const LogComparison met = streamed.finish(olderScan.complete);
    if (met.differences.size() != whole.differences.size()) __builtin_trap();
    for (size_t i = 0; i < met.differences.size(); ++i)
        if (DifferenceLine(met.differences[i]) != DifferenceLine(whole.differences[i])) __builtin_trap();
    return 0;
}
