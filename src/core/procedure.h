#pragma once
// The procedure frame, in its three uses:
// - Procedure: a traced procedure with its own error trap. Its qualified name is pushed now and popped on
//   every way out. Each statement that can fail runs through a step; a failure goes to the error
//   reporter and the answer is acted on: Retry runs the same statement again, Ignore goes on with the
//   next, Abort leaves the procedure with its neutral value, anything else shows "Error Encountered" and
//   ends the program.
// - Trace: a traced procedure without a trap of its own; its failures go to the caller's trap.
// - quietly(statement): a statement whose failure is normal (a registry value that is not there, a
//   sign-on that does not succeed) and is ignored without a report.
//
//   std::string modCustom::ReadSomething(App& app) {
//       Procedure proc{app, "modCustom.ReadSomething"};
//       return proc.run<std::string>([&](Step& step) {
//           std::string text;
//           step([&] { text = readFile(path); });
//           return text;
//       });
//   }
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/ui.h"
#include "platform/failure.h"

namespace nimbrel {

class App;

// Where the frame sends the failures it traps: the error reporter, which records the failure and asks
// the user. The entry points give the App one.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    // Records the failure and asks; returns the answer (answer::).
    virtual int ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                            const platform::Failure& failure) = 0;
    // The "Error Encountered" box before the program ends.
    virtual void ShowFatalError(App& app, const std::string& description) = 0;
    // Records, without asking, that the failure last reported repeated `repeats` more times in a row
    // and each repeat was answered as the report was (`answer`).
    virtual void ReportRepeats(App& app, std::string_view procedure, const platform::Failure& last,
                               long long repeats, int answer) = 0;
};

namespace detail {
struct AbortProcedure {};  // unwinds one procedure after an Abort answer
// Thrown by an App whose endProgram hook does not leave the process (the tests' hook): nothing may catch
// it on its way out.
struct ProgramEnded {};
// Turns whatever a statement threw into the failure the reporter is told of.
platform::Failure toFailure(std::source_location where);
// Reports the failure and returns the answer. Ends the program for answers other than
// Abort, Retry and Ignore.
int reportAndAnswer(App& app, std::string_view procedure, const platform::Failure& failure);

// A failure answered Ignore that keeps coming back from the same statement with the same error
// number (a loop over the items of a list that is not what it says) is asked and recorded once; the
// repeats are counted and told in one further record when the run of them ends (another failure, or
// the end of the procedure). Retry is never collapsed: each Retry is the user's own choice.
struct Repeats {
    bool active = false;
    int32_t line = 0;
    int32_t number = 0;
    long long count = 0;  // repeats after the reported one
    platform::Failure last{0, ""};
};
// The trap of one statement: reports a new failure, or counts a repeat and answers Ignore for it.
int trap(App& app, std::string_view procedure, const platform::Failure& failure, Repeats& repeats);
// Writes the record of the repeats counted so far, if any, and forgets them. Never throws.
void flushRepeats(App& app, std::string_view procedure, Repeats& repeats) noexcept;
}  // namespace detail

class Step {
public:
    Step(App& app, std::string_view procedure) : app_(app), procedure_(procedure) {}
    ~Step() { detail::flushRepeats(app_, procedure_, repeats_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    // Runs one statement under the frame's error trap.
    template <class F>
    void operator()(F&& statement, std::source_location where = std::source_location::current()) {
        for (;;) {
            int answer;
            try {
                statement();
                return;
            } catch (const detail::AbortProcedure&) {
                throw;
            } catch (const detail::ProgramEnded&) {
                throw;
            } catch (...) {
                answer = detail::trap(app_, procedure_, detail::toFailure(where), repeats_);
            }
            if (answer == answer::kRetry) continue;  // the same statement again
            if (answer == answer::kIgnore) return;   // on with the next statement
            throw detail::AbortProcedure{};          // Abort
        }
    }

private:
    App& app_;
    std::string procedure_;
    detail::Repeats repeats_;
};

class Procedure {
public:
    Procedure(App& app, std::string_view name);
    ~Procedure();
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    const std::string& name() const { return name_; }

    // Runs the body; an Abort answer returns T's neutral value ({}: empty text, 0, false).
    template <class T = void, class Body>
    T run(Body&& body, std::source_location where = std::source_location::current()) {
        Step step(app_, name_);
        try {
            if constexpr (std::is_void_v<T>) {
                body(step);
                return;
            } else {
                return body(step);
            }
        } catch (const detail::AbortProcedure&) {
        } catch (const detail::ProgramEnded&) {
            throw;
        } catch (...) {
            // A failure outside any step has no statement to retry or skip: it ends the procedure
            // once reported, as Abort does.
            detail::reportAndAnswer(app_, name_, detail::toFailure(where));
        }
        if constexpr (!std::is_void_v<T>) return T{};
    }

private:
    App& app_;
    std::string name_;
};

// A traced procedure without a trap: the name is on the stack while it runs, and what fails in it
// reaches the caller's trap.
class Trace {
public:
    Trace(App& app, std::string_view name);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

private:
    App& app_;
};

// Runs a statement whose failure is normal: any failure is dropped without a report. The frame's own
// signals (Abort, the program's end) still pass.
template <class F>
void quietly(F&& statement) {
    try {
        statement();
    } catch (const detail::AbortProcedure&) {
        throw;
    } catch (const detail::ProgramEnded&) {
        throw;
    } catch (...) {
    }
}

}  // namespace nimbrel
