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

}  // namespace detail
}  // namespace nimbrel
