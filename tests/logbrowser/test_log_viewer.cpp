// The log viewers' decisions: what they read and show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/text.h"
#include "logbrowser/log_viewer.h"
#include "support/app_fixture.h"
#include "support/case_names.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::exists;
using nimbrel::test::readFile;
using nimbrel::test::writeFile;

namespace {

struct RecordingView : LogViewerView {
    std::string file, text;
    int texts = 0, closes = 0;
    void setFile(const std::string& path) override { file = path; }
    void setText(std::string t) override {
        text = std::move(t);
        ++texts;
    }
    void closeWindow() override { ++closes; }
};

struct Viewer : AppFixture {
    RecordingView view;
    Viewer() {
        primeFacts();
        std::filesystem::create_directories(logs());
    }
};

TEST(LogText, Utf8StaysAsItIs) { EXPECT_EQ(TextAsUtf8("Zürich – 東京\r\n"), "Zürich – 東京\r\n"); }

TEST(LogText, OtherBytesAreReadAsTheWindowsCodePage) {
    EXPECT_EQ(TextAsUtf8("Caf\xe9 \x80 \x96 \x81\r\n"), "Café € – \xEF\xBF\xBD\r\n");
}

TEST(LogText, AnOverlongOrCutSequenceIsNotUtf8) {
    EXPECT_EQ(TextAsUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");
    EXPECT_EQ(TextAsUtf8("end \xC3"), "end \xC3\x83");
}

TEST(LogDetails, ShowsTheSelectedFileAndItsPath) {
    Viewer v;
    v.app.selectedLogPath = v.logs() + "/NB-20260101-000000.log";
    writeFile(v.app.selectedLogPath, "== Header ==\r\nCompany\t\t: Müller GmbH\r\n");
    LogDetails d(v.app, v.view);
    d.Form_Load();
    EXPECT_EQ(v.view.file, v.app.selectedLogPath);
    EXPECT_EQ(v.view.text, "== Header ==\r\nCompany\t\t: Müller GmbH\r\n");
    EXPECT_TRUE(v.ui.boxes.empty());
    d.Toolbar_ButtonClick("Other");
    EXPECT_EQ(v.view.closes, 0);
    d.Toolbar_ButtonClick("Close");
    EXPECT_EQ(v.view.closes, 1);
}

TEST(LogDetails, AMissingFileIsCreatedEmptyAndTheEmptyReadReported) {
    Viewer v;
    v.app.selectedLogPath = v.logs() + "/NB-gone.log";
    v.ui.answers = {answer::kIgnore};
    v.view.text = "old";
    LogDetails d(v.app, v.view);
    d.Form_Load();
    EXPECT_TRUE(exists(v.app.selectedLogPath));
    EXPECT_EQ(readFile(v.app.selectedLogPath), "");
    ASSERT_EQ(v.ui.boxes.size(), 1u);
    EXPECT_NE(v.ui.boxes[0].text.find("frmLogDetails.ReadLog"), std::string::npos);
    EXPECT_NE(v.ui.boxes[0].text.find("Input past end of file"), std::string::npos);
    // Ignore goes on with an empty view.
    EXPECT_EQ(v.view.text, "");
}

TEST(LogDetails, ALargeLogIsReadWhole) {
    Viewer v;
    v.app.selectedLogPath = v.logs() + "/NB-big.log";
    std::string big;
    while (big.size() < 10 * 1024 * 1024) big += "Row\t\t\t: Größe 12345\r\n";
    writeFile(v.app.selectedLogPath, big);
    LogDetails d(v.app, v.view);
    d.Form_Load();
    EXPECT_EQ(v.view.text.size(), big.size());
    EXPECT_TRUE(v.view.text == big);
}

// A view that takes a long file in pieces, as the Qt viewer does.
struct PiecesView : RecordingView {
    int appends = 0;
    bool takesPieces() const override { return true; }
    void appendText(std::string piece) override {
        text += piece;
        ++appends;
    }
};

struct PieceCase {
    const char* name;
    std::string bytes;
    int setTexts;  // 2 when the file had to be read again as the code page
};

class LogDetailsPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(LogDetailsPieces, TheFirstScreenCostsItsPieceAndTheWholeReadsAsTheFileDoes) {
    Viewer v;
    PiecesView view;
    v.app.selectedLogPath = v.logs() + "/NB-big.log";
    writeFile(v.app.selectedLogPath, GetParam().bytes);
    v.fake.fs.bytesRead = 0;
    LogDetails d(v.app, view);
    d.Form_Load();
    EXPECT_LE(v.fake.fs.bytesRead, LogDetails::kFirstPieceBytes);
    EXPECT_TRUE(d.reading());
    int pieces = 0;
    while (d.ReadMore()) ++pieces;
    EXPECT_GE(pieces, 2);
    EXPECT_FALSE(d.reading());
    EXPECT_EQ(view.texts, GetParam().setTexts);
    EXPECT_TRUE(view.text == TextAsUtf8(GetParam().bytes));
    EXPECT_TRUE(v.ui.boxes.empty());
}

std::string repeated(const std::string& line, size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += line;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogDetailsPieces,
    testing::Values(
        // Sequences of 2, 3 and 4 bytes fall across the pieces' ends.
        PieceCase{"UTF-8", repeated("Row\t: Größe – 東京 \xF0\x9F\x98\x80 x\r\n", 3 << 20), 1},
        PieceCase{
            "ASCII then the code page",
            repeated("Row\t: plain\r\n", 200 << 10) + "Caf\xe9\r\n" + repeated("Row\t: plain\r\n", 2 << 20),
            1},
        PieceCase{"UTF-8 first and the code page later",
                  repeated("Row\t: Größe\r\n", 2 << 20) + "Caf\xe9\r\n" + repeated("x\r\n", 100), 2},
        PieceCase{"a sequence cut by the end of the file", repeated("Row\t: Größe\r\n", 1 << 20) + "end \xC3",
                  2}),
    nimbrel::test::CaseNames([](const PieceCase& c) { return std::string(c.name); }));

TEST(LogDetailsPieces, AnEmptyFileIsReportedAndLeavesNothingToRead) {
    Viewer v;
    PiecesView view;
    v.app.selectedLogPath = v.logs() + "/NB-empty.log";
    writeFile(v.app.selectedLogPath, "");
    v.ui.answers = {answer::kIgnore};
    view.text = "old";
    LogDetails d(v.app, view);
    d.Form_Load();
    ASSERT_EQ(v.ui.boxes.size(), 1u);
    EXPECT_NE(v.ui.boxes[0].text.find("Input past end of file"), std::string::npos);
    EXPECT_EQ(view.text, "");
    EXPECT_FALSE(d.reading());
    EXPECT_FALSE(d.ReadMore());
}

TEST(SessionDetails, ASnapshotOfTheOutputPane) {
    Viewer v;
    v.app.run.log.append("Session Log\r\nDomäne\t: EXAMPLE\r\n");
    SessionDetails s(v.app, v.view);
    s.Form_Load();
    v.app.run.log.append("later\r\n");
    EXPECT_EQ(v.view.text, "Session Log\r\nDomäne\t: EXAMPLE\r\n");
    s.Toolbar_ButtonClick("Close");
    EXPECT_EQ(v.view.closes, 1);
}

TEST(SessionDetails, NothingWrittenYetShowsNothing) {
    Viewer v;
    SessionDetails s(v.app, v.view);
    s.Form_Load();
    EXPECT_EQ(v.view.texts, 1);
    EXPECT_EQ(v.view.text, "");
    EXPECT_TRUE(v.ui.boxes.empty());
}

}  // namespace

namespace {
// The column at which a line's colon stands when its TABs go to the given stops (then every 8).
int colonColumn(const std::string& line, const std::vector<int>& stops) {
    int column = 0;
    for (char c : line) {
        if (c == ':') return column;
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (c != '\t') {
            ++column;
            continue;
        }
        const auto next = std::upper_bound(stops.begin(), stops.end(), column);
        column = next != stops.end() ? *next : (column / 8 + 1) * 8;
    }
    return -1;
}
}  // namespace

TEST(LogViewerTabs, EveryDetailRowOfALogHasItsColonInOneColumn) {
    const std::string log = readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log");
    size_t rows = 0, start = 0;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 2;
        const std::vector<int> stops = LogViewerLayout::RowTabStops(line);
        if (line.find("\t: ") == std::string::npos || line.front() == '\t') {
            EXPECT_TRUE(stops.empty()) << line;
            continue;
        }
        ++rows;
        EXPECT_EQ(colonColumn(line, stops), LogViewerLayout::kColonColumn) << line;
    }
    EXPECT_GT(rows, 30u);
}

TEST(LogViewerTabs, OtherLinesKeepTheStopsEveryEightColumns) {
    for (const char* line : {"1.\tGeneral Ledger", "== Software Details ==", "Label\tno colon", "\t: x",
                             "Too many\t\t\t\t\t: tabs", ""})
        EXPECT_TRUE(LogViewerLayout::RowTabStops(line).empty()) << line;
    EXPECT_EQ(LogViewerLayout::RowTabStops("User\t\t\t\t: ADMIN"), (std::vector<int>{9, 14, 19, 24}));
    // Letters outside ASCII count once; a label past the colon's column gets a column per TAB.
    EXPECT_EQ(LogViewerLayout::RowTabStops("Benutzer\xC3\xBC\t: x"), (std::vector<int>{24}));
    const std::string longLabel(30, 'x');
    EXPECT_EQ(LogViewerLayout::RowTabStops(longLabel + "\t\t: x"), (std::vector<int>{31, 32}));
    // A TAB goes to the next stop after its column, and past the row's stops every 8 columns.
    const std::vector<int> stops{9, 14};
    for (auto [column, next] : {std::pair{0, 9}, {9, 14}, {13, 14}, {14, 16}, {16, 24}})
        EXPECT_EQ(LogViewerLayout::NextTabColumn(stops, column), next) << column;
    EXPECT_EQ(LogViewerLayout::NextTabColumn({}, 3), 8);
}
