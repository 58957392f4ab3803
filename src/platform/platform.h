#pragma once
// All platform services the core talks to. A backend (Linux, Windows, or the tests' fake) fills it.
#include "platform/accpac.h"
#include "platform/eventlog.h"
#include "platform/failure.h"
#include "platform/filesystem.h"
#include "platform/http.h"
#include "platform/locale.h"
#include "platform/mail.h"
#include "platform/memory.h"
#include "platform/office.h"
#include "platform/processors.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace platform {

// Only what measures time includes its interface: the clock is the one service most of the logic never asks.
class Clock;

struct Platform {
    Profile& profile;
    Registry& registry;
    FileSystem& fs;
    SystemInfo& system;
    Processors& processors;
    MemoryStatusSource& memory;
    Clock& clock;
    Locale& locale;
    Http& http;
    EventLog& eventLog;
    Office& office;
    Accpac& accpac;
    Mail& mail;
};

}  // namespace platform
