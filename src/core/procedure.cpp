#include "core/procedure.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "core/app.h"

namespace nimbrel {

Procedure::Procedure(App& app, std::string_view name) : app_(app), name_(name) {
    app_.stack.PushStack(name_);
}

Procedure::~Procedure() {
    if (!app_.ending) app_.stack.PopStack();
}

Trace::Trace(App& app, std::string_view name) : app_(app) { app_.stack.PushStack(name); }

Trace::~Trace() {
    if (!app_.ending) app_.stack.PopStack();
}

namespace detail {

platform::Failure toFailure(std::source_location where) {
    const auto line = static_cast<int32_t>(where.line());
    try {
        throw;
    } catch (const platform::Failure& f) {
        platform::Failure copy = f;
        copy.setLine(line);  // the line of the failing statement in the traced procedure
        return copy;
    } catch (const std::system_error& e) {
        return platform::Failure(e.code().value(), e.what(), line);
    } catch (const std::bad_alloc&) {
        return platform::Failure(7, "Out of memory", line);
    } catch (const std::exception& e) {
        return platform::Failure(platform::err::kInternal, e.what(), line);
    } catch (...) {
        return platform::Failure(platform::err::kInternal, "Internal error", line);
    }
}

int reportAndAnswer(App& app, std::string_view procedure, const platform::Failure& failure) {
    const int answer = app.errors.ReportError(app, procedure, "", Buttons::AbortRetryIgnore, failure);
    if (answer == answer::kAbort || answer == answer::kRetry || answer == answer::kIgnore) return answer;
    app.errors.ShowFatalError(app, failure.description());
    app.ending = true;
    app.endProgram();
    throw ProgramEnded{};
}

int trap(App& app, std::string_view procedure, const platform::Failure& failure, Repeats& repeats) {
    if (repeats.active && repeats.line == failure.line() && repeats.number == failure.number()) {
        ++repeats.count;
        repeats.last = failure;
        return answer::kIgnore;
    }
    flushRepeats(app, procedure, repeats);
    const int answer = reportAndAnswer(app, procedure, failure);
    if (answer == answer::kIgnore) {
        repeats.active = true;
        repeats.line = failure.line();
        repeats.number = failure.number();
        repeats.count = 0;
    }
    return answer;
}

void flushRepeats(App& app, std::string_view procedure, Repeats& repeats) noexcept {
    const long long count = repeats.count;
    const bool pending = repeats.active && count > 0;
    repeats.active = false;
    repeats.count = 0;
    // A program that is ending writes nothing more.
    if (!pending || app.ending) return;
    try {
        app.errors.ReportRepeats(app, procedure, repeats.last, count, answer::kIgnore);
    } catch (...) {
        // The reporter keeps its own failures; nothing may leave a frame's way out.
    }
}

}  // namespace detail
}  // namespace nimbrel
