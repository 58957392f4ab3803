#pragma once
// Small text helpers shared by the writers.
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace nimbrel {

inline constexpr const char* kCrLf = "\r\n";
// The full rule (header and footer) and the thin rule of the Session Log, without their line ends.
inline const std::string kFullRule(80, '=');
inline const std::string kThinRule(80, '-');

// Date and time pieces with leading zeros: "yyyymmdd", "hhnnss", "mmddyyyy".
std::string Yyyymmdd(const platform::LocalTime& t);
std::string Hhnnss(const platform::LocalTime& t);
std::string Mmddyyyy(const platform::LocalTime& t);

// A detail row: label, TABs, ": ", value (VisibleControls), CR LF.
std::string Row(std::string_view label, int tabs, std::string_view value);

// A value from outside (a file name, a session value, a server's answer, a setting) as the Session Log
// may hold it: every control character but TAB in the caret form that `cat -v` shows (LF "^J", CR
// "^M", ESC "^[", DEL "^?", and a C1 control such as U+0085 "M-^E"). A raw line end would split a row
// in two, in the .log, the .rtf and the pane alike; the caret form is plain ASCII in all three, and it
// tells a support person reading the log which character the value held, where a replacement mark
// would not. Values without control characters are returned as they are.
std::string VisibleControls(std::string_view value);

// The leading decimal number of a text ("123abc" gives 123); 0 when it has none.
long long LeadingNumber(std::string_view text);

// A text read as a number, as the classic conversion does (blanks around it allowed); raises a type
// mismatch failure for anything else.
double ToNumber(std::string_view text);
// The same rounded to a whole number (halves to even); raises an overflow beyond 16-bit range.
int ToWholeNumber(std::string_view text);

// The text with A-Z made a-z (other bytes as they are: case rules here are those of file names and keys).
std::string LowerAscii(std::string_view text);
// The text without the spaces at either end.
std::string TrimSpaces(std::string_view text);

// Bytes from a file as UTF-8 text: valid UTF-8 as it is, anything else read in the Windows ANSI code page
// (1252), so a file written on either system keeps its accented letters.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace nimbrel
