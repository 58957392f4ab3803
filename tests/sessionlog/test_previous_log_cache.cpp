// The newest logs remembered between starts: used only while they prove current, and always the answer a
// pass over the folder's names gives, whatever was added, removed or renamed by hand, and whatever
// another copy of the program saved meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "core/app.h"
#include "core/previous_log_cache.h"
#include "mainwindow/main_presenter.h"
#include "sessionlog/changes_since.h"
#include "startup/startup.h"
#include "support/fake_clock.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// A start's question: the newest log before a run whose own is not saved yet.
struct Lookup {
    std::string answer, byNames;
    size_t passes = 0;
};

Lookup lookUp(App& app, RefusingFileSystem& fs) {
    Lookup l;
    app.run.logStamp = "00000000-000000";  // no log of that name: the newest of all is the answer
    const size_t before = fs.namePasses.size();
    StartLookingForPreviousLog(app);
    l.answer = PreviousSavedLog(app);
    l.passes = fs.namePasses.size() - before;
    const NewestLogs n = ReadNewestLogs(fs, app.facts.logsFolder).newest;
    l.byNames = n.name[0].empty() ? std::string() : app.join(app.facts.logsFolder, n.name[0]);
    app.run.previousLogSearch.reset();
    return l;
}

// Runs once, and again until the newest logs are remembered (the first run makes the state folder; a run
// whose save overlapped its reading of the names leaves the memory to the next); the last run's log.
std::string runUntilRemembered(SavedRuns& r) {
    std::string latest;
    auto remembered = [&r] {
        // The memory is written beside the end of the run.
        if (r.app.run.previousLogSearch && r.app.run.previousLogSearch->remembering.valid())
            r.app.run.previousLogSearch->remembering.wait();
        return RecallNewestLogs(r.app, r.app.facts.logsFolder).has_value();
    };
    int runs = 0;
    do latest = r.run();
    while (!remembered() && ++runs < 5);
    EXPECT_TRUE(RecallNewestLogs(r.app, r.app.facts.logsFolder));
    return latest;
}

}  // namespace

TEST(RememberedLogs, AFolderUnchangedSinceTheRunIsAnsweredWithoutReadingItsNames) {
    SavedRuns r;
    const std::string latest = runUntilRemembered(r);
    for (int i = 0; i < 2; ++i) {
        const Lookup l = lookUp(r.app, r.fake.fs);
        EXPECT_EQ(l.answer, latest);
        EXPECT_EQ(l.answer, l.byNames);
        EXPECT_EQ(l.passes, 0u);
    }
    EXPECT_EQ(r.fake.fs.entriesLookedAt, 0u);
}

// Each change by hand after the run that remembered: the next start reads the names again and answers as
// they do; the run after it remembers again, and the start after that is answered from memory.
TEST(RememberedLogs, WhatWasAddedRemovedOrRenamedByHandIsSeen) {
    using Change = void (*)(const std::string& logs, const std::string& latest, const std::string& older);
    const std::pair<const char*, Change> changes[] = {
        {"a newer log added", [](const std::string& logs, const std::string&,
                                 const std::string&) { writeFile(logs + "/NB-20991231-000000.log", "x"); }},
        {"an older log added", [](const std::string& logs, const std::string&,
                                  const std::string&) { writeFile(logs + "/NB-20000101-000000.log", "x"); }},
        {"a newer log added and the newest removed",
         [](const std::string& logs, const std::string& latest, const std::string&) {
             writeFile(logs + "/NB-20991231-000000.log", "x");
             std::remove(latest.c_str());
         }},
        {"the newest removed", [](const std::string&, const std::string& latest,
                                  const std::string&) { std::remove(latest.c_str()); }},
        {"an older log removed", [](const std::string&, const std::string&,
                                    const std::string& older) { std::remove(older.c_str()); }},
        {"the newest renamed to an older name",
         [](const std::string& logs, const std::string& latest, const std::string&) {
             std::rename(latest.c_str(), (logs + "/NB-20000101-000000.log").c_str());
         }},
        {"an older log renamed to a newer name",
         [](const std::string& logs, const std::string&, const std::string& older) {
             std::rename(older.c_str(), (logs + "/NB-20991231-000000.LOG").c_str());
         }},
        {"the newest replaced by a folder of its name",
         [](const std::string&, const std::string& latest, const std::string&) {
             std::remove(latest.c_str());
             mkdir(latest.c_str(), 0755);
         }},
        {"every log removed",
         [](const std::string& logs, const std::string&, const std::string&) {
             for (const std::string& n : listNames(logs)) std::filesystem::remove_all(logs + "/" + n);
         }},
    };
    for (const auto& [what, change] : changes) {
        SavedRuns r;
        const std::string older = r.run();
        const std::string latest = runUntilRemembered(r);
        ASSERT_NE(older, latest);
        change(r.logs(), latest, older);
        const Lookup seen = lookUp(r.app, r.fake.fs);
        EXPECT_EQ(seen.answer, seen.byNames) << what;
        EXPECT_EQ(seen.passes, 1u) << what;
        // A run after the change remembers the folder as it is now.
        runUntilRemembered(r);
        const Lookup after = lookUp(r.app, r.fake.fs);
        EXPECT_EQ(after.answer, after.byNames) << what;
        EXPECT_EQ(after.passes, 0u) << what;
    }
}

TEST(RememberedLogs, AnotherCopySavingBetweenRunsOrDuringOneIsSeen) {
    SavedRuns r;
    runUntilRemembered(r);
    // Another copy of the program in the same folder, with a clock of its own.
    auto copyRuns = [&r](int minute) {
        FakePlatform fake(r.dir.path());
        fake.clock.step = 0;
        fake.clock.time = r.fake.clock.time;
        fake.clock.time.minute = minute;
        fake.clock.time.year = 2030;
        fake.accpac.values = r.fake.accpac.values;
        ScriptedUi ui;
        modErrorHandler::Reporter reporter;
        TestApp app{fake.get(), ui, reporter};
        MainPresenter controller{app};
        modStartup::Main(app);
        controller.Form_Activate();
        EXPECT_TRUE(app.run.logSaved);
        return app.join(app.facts.logsFolder, "NB-" + app.run.logStamp + ".log");
    };
    // Between two starts of the first.
    const std::string between = copyRuns(1);
    Lookup l = lookUp(r.app, r.fake.fs);
    EXPECT_EQ(l.answer, between);
    EXPECT_EQ(l.answer, l.byNames);

    // While a run of the first goes on (it lets window events run): the copy saves the newest log, and
    // the first's memory of the folder from its start must not outlive its own save.
    runUntilRemembered(r);
    std::string during;
    r.ui.onPump = [&] {
        if (during.empty()) during = copyRuns(2);
    };
    r.run();
    r.ui.onPump = nullptr;
    ASSERT_FALSE(during.empty());
    l = lookUp(r.app, r.fake.fs);
    EXPECT_EQ(l.answer, during);
    EXPECT_EQ(l.answer, l.byNames);

    // And one of the first's own logs named newest while the copy saved an older one during its run.
    runUntilRemembered(r);
    r.fake.clock.time.year = 2040;
    std::string older;
    r.ui.onPump = [&] {
        if (older.empty()) older = copyRuns(3);
    };
    const std::string own = r.run();
    r.ui.onPump = nullptr;
    ASSERT_FALSE(older.empty());
    l = lookUp(r.app, r.fake.fs);
    EXPECT_EQ(l.answer, own);
    EXPECT_EQ(l.answer, l.byNames);
}

TEST(RememberedLogs, TheRecordReadsBackAndAnythingElseIsNoRecord) {
    RememberedLogs r;
    r.folder = "/srv/nimbrel/Logs";
    r.stamp.volume = 2049;
    r.stamp.id = 77;
    r.stamp.modified = 1767225600123456789;
    r.stamp.changed = 1767225600123456790;
    r.newest.offer("NB-20260101-000000.log");
    r.newest.offer("NB-20260102-000000.log");
    const std::string text = RememberedLogsText(r);
    const auto back = ParseRememberedLogs(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->folder, r.folder);
    EXPECT_TRUE(back->stamp.sameFolderState(r.stamp));
    EXPECT_FALSE(back->stamp.settled);
    EXPECT_EQ(back->newest, r.newest);
    EXPECT_EQ(back->newest.name[0], "NB-20260102-000000.log");

    RememberedLogs none;
    none.folder = "/srv/Logs";
    const auto empty = ParseRememberedLogs(RememberedLogsText(none));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->newest.name[0], "");

    auto swap = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::pair<const char*, std::string> broken[] = {
        {"empty", ""},
        {"cut off", text.substr(0, text.size() - 5)},
        {"no last line end", text.substr(0, text.size() - 1)},
        {"more after", text + "x\n"},
        {"other heading", swap("Nimbrel newest logs 2", "Nimbrel newest logs 3")},
        {"lines out of order", swap("volume=2049\nid=77", "id=77\nvolume=2049")},
        {"no folder", swap("folder=/srv/nimbrel/Logs", "folder=")},
        {"number with a sign", swap("volume=2049", "volume=-2049")},
        {"number with text", swap("id=77", "id=77x")},
        {"not a log's name", swap("NB-20260101-000000.log", "NB-20260101-000000.rtf")},
        {"a path for a name", swap("NB-20260101-000000.log", "NB-../../etc/x.log")},
        {"older first", swap("newest=NB-20260102-000000.log\nsecond=NB-20260101-000000.log",
                             "newest=NB-20260101-000000.log\nsecond=NB-20260102-000000.log")},
        {"a second without a newest", swap("newest=NB-20260102-000000.log", "newest=")},
        {"temporaries neither 0 nor 1", swap("temporaries=0", "temporaries=2")},
    };
    for (const auto& [what, t] : broken) EXPECT_FALSE(ParseRememberedLogs(t)) << what;
}

TEST(RememberedLogs, ARecordOfAnotherFolderOrABrokenOneIsNotUsed) {
    SavedRuns r;
    runUntilRemembered(r);
    const std::string path = RememberedLogsPath(r.app);
    const std::string good = readFile(path);
    const auto record = ParseRememberedLogs(good);
    ASSERT_TRUE(record);
    // The same names and times, for a folder of another path; then a record cut short.
    RememberedLogs other = *record;
    other.folder += "-other";
    for (const std::string& text : {RememberedLogsText(other), good.substr(0, good.size() / 2)}) {
        writeFile(path, text);
        const Lookup l = lookUp(r.app, r.fake.fs);
        EXPECT_EQ(l.answer, l.byNames);
        EXPECT_EQ(l.passes, 1u);
    }
}

namespace {

// An hour on, as far as the note of the last look for stale temporary files goes.
void anHourOn(App& app) {
    const std::string path = app.platform.system.userStateFolder() + "/temporaries-swept";
    const std::optional<int64_t> swept = ParseSweepRecord(readFile(path), app.facts.logsFolder);
    ASSERT_TRUE(swept);
    writeFile(path, SweepRecordText(app.facts.logsFolder, *swept - kSweepIntervalSeconds));
}

int64_t nowSeconds() { return int64_t(std::time(nullptr)); }

}  // namespace

// Start-up looks for stale temporary files of the program's own (left by runs ended by force) at most
// once an hour, and not even then while the folder proves unchanged since a run found none and saved its
// pair whole.
TEST(RememberedLogs, StartUpLooksForStaleTemporaryFilesOnlyWhereTheFolderMayHoldSome) {
    SavedRuns r;
    runUntilRemembered(r);
    const size_t before = r.fake.fs.sweeps;
    modStartup::Main(r.app);
    EXPECT_EQ(r.fake.fs.sweeps, before);  // a second start of the same folder

    // A run ended by force during its save left its temporary file, two days old by now: the first start
    // an hour after the last look removes it.
    const std::string stale =
        r.logs() + "/" + platform::temporaryFileName("NB-20261224-093015.rtf", 77, 1, 0xabc, ".tmp");
    writeFile(stale, "half an rtf");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 2 * 24 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
    modStartup::Main(r.app);
    EXPECT_EQ(r.fake.fs.sweeps, before);
    anHourOn(r.app);
    modStartup::Main(r.app);
    EXPECT_EQ(r.fake.fs.sweeps, before + 1);
    EXPECT_FALSE(exists(stale));
    modStartup::Main(r.app);
    EXPECT_EQ(r.fake.fs.sweeps, before + 1);  // looked at within the hour

    // One not stale yet is seen by the names read, remembered, and looked at every hour until it goes.
    const std::string young =
        r.logs() + "/" + platform::temporaryFileName("NB-20261224-093016.log", 78, 1, 0xabd, ".tmp");
    writeFile(young, "half a log");
    runUntilRemembered(r);
    for (int hour = 1; hour <= 2; ++hour) {
        anHourOn(r.app);
        const size_t then = r.fake.fs.sweeps;
        modStartup::Main(r.app);
        modStartup::Main(r.app);
        EXPECT_EQ(r.fake.fs.sweeps, then + 1);
        EXPECT_TRUE(exists(young));
    }
    std::remove(young.c_str());
    runUntilRemembered(r);
    anHourOn(r.app);
    const size_t gone = r.fake.fs.sweeps;
    modStartup::Main(r.app);
    EXPECT_EQ(r.fake.fs.sweeps, gone);
}

// A note of the last look that is not this folder's, not whole, or ahead of the clock proves nothing.
TEST(RememberedLogs, OnlyARecentNoteOfTheSameFolderSparesTheLook) {
    SavedRuns r;
    r.run();
    const std::string path = r.app.platform.system.userStateFolder() + "/temporaries-swept";
    const std::string folder = r.app.facts.logsFolder;
    const int64_t now = nowSeconds();
    const struct {
        std::string note;
        bool spared;
    } cases[] = {
        {SweepRecordText(folder, now), true},
        {SweepRecordText(folder, now - kSweepIntervalSeconds + 60), true},
        {SweepRecordText(folder, now - kSweepIntervalSeconds - 1), false},
        {SweepRecordText(folder, now + 3600), false},
        {SweepRecordText(folder + "x", now), false},
        {SweepRecordText(folder, now).substr(0, SweepRecordText(folder, now).size() - 1), false},
        {"Nimbrel temporary files swept 1\nfolder=" + folder + "\nswept=12ab\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        writeFile(path, c.note);
        // Changed since the run, so that only the note could spare the look.
        writeFile(r.logs() + "/readme.txt", c.note);
        const size_t before = r.fake.fs.sweeps;
        modStartup::Main(r.app);
        EXPECT_EQ(r.fake.fs.sweeps, before + (c.spared ? 0 : 1)) << c.note;
    }
}

// A front end that shows no count of changes keeps no newest logs, yet its next start within the hour
// looks at none of its folder: the report run every few minutes of a day pays one pass an hour.
TEST(RememberedLogs, RunsThatShowNoCountAreSparedTheLookToo) {
    SavedRuns r;
    r.ui.showsChanges = false;
    r.run();
    const size_t before = r.fake.fs.sweeps;
    for (int i = 0; i < 3; ++i) {
        r.run();
        modStartup::Main(r.app);
    }
    EXPECT_EQ(r.fake.fs.sweeps, before);
    EXPECT_GE(before, 1u);
}
