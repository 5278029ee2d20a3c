#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/files.h"
#include "platform/wall_clock.h"
#include "scene.h"
#include "screen_places.h"
#include "shell/startup.h"
#include "teacher/results_file.h"
#include "teacher_support.h"

namespace {

constexpr LocalTime kFriday{2025, 3, 14, 9, 5, 7, 60};
constexpr LocalTime kMonday{2025, 3, 17, 14, 30, 0, 60};

const std::string kFrenchHeader =
    "Date,Élève,Test,"
    "Exercice 1,Niveau 1,Points 1,Points possibles 1,Exercice 2,Niveau 2,Points 2,Points possibles 2,"
    "Exercice 3,Niveau 3,Points 3,Points possibles 3,Exercice 4,Niveau 4,Points 4,Points possibles 4,"
    "Exercice 5,Niveau 5,Points 5,Points possibles 5,Exercice 6,Niveau 6,Points 6,Points possibles 6,"
    "Exercice 7,Niveau 7,Points 7,Points possibles 7,Exercice 8,Niveau 8,Points 8,Points possibles 8,"
    "Exercice 9,Niveau 9,Points 9,Points possibles 9,"
    "Total des points,Total des points possibles,Note\r\n";

const std::string kEnglishHeader =
    "Date,Pupil,Test,"
    "Exercise 1,Level 1,Points 1,Possible points 1,Exercise 2,Level 2,Points 2,Possible points 2,"
    "Exercise 3,Level 3,Points 3,Possible points 3,Exercise 4,Level 4,Points 4,Possible points 4,"
    "Exercise 5,Level 5,Points 5,Possible points 5,Exercise 6,Level 6,Points 6,Possible points 6,"
    "Exercise 7,Level 7,Points 7,Possible points 7,Exercise 8,Level 8,Points 8,Possible points 8,"
    "Exercise 9,Level 9,Points 9,Possible points 9,"
    "Total points,Total possible points,Grade\r\n";

const std::string kGermanHeader =
    "Datum,Schüler/in,Test,"
    "Übung 1,Stufe 1,Punkte 1,Mögliche Punkte 1,Übung 2,Stufe 2,Punkte 2,Mögliche Punkte 2,"
    "Übung 3,Stufe 3,Punkte 3,Mögliche Punkte 3,Übung 4,Stufe 4,Punkte 4,Mögliche Punkte 4,"
    "Übung 5,Stufe 5,Punkte 5,Mögliche Punkte 5,Übung 6,Stufe 6,Punkte 6,Mögliche Punkte 6,"
    "Übung 7,Stufe 7,Punkte 7,Mögliche Punkte 7,Übung 8,Stufe 8,Punkte 8,Mögliche Punkte 8,"
    "Übung 9,Stufe 9,Punkte 9,Mögliche Punkte 9,"
    "Punkte gesamt,Mögliche Punkte gesamt,Punkte (von 20)\r\n";

const std::string kSpanishHeader =
    "Fecha,Alumno/a,Prueba,"
    "Ejercicio 1,Nivel 1,Puntos 1,Puntos posibles 1,Ejercicio 2,Nivel 2,Puntos 2,Puntos posibles 2,"
    "Ejercicio 3,Nivel 3,Puntos 3,Puntos posibles 3,Ejercicio 4,Nivel 4,Puntos 4,Puntos posibles 4,"
    "Ejercicio 5,Nivel 5,Puntos 5,Puntos posibles 5,Ejercicio 6,Nivel 6,Puntos 6,Puntos posibles 6,"
    "Ejercicio 7,Nivel 7,Puntos 7,Puntos posibles 7,Ejercicio 8,Nivel 8,Puntos 8,Puntos posibles 8,"
    "Ejercicio 9,Nivel 9,Puntos 9,Puntos posibles 9,"
    "Total de puntos,Total de puntos posibles,Puntos (sobre 20)\r\n";

const std::string kItalianHeader =
    "Data,Alunno/a,Prova,"
    "Esercizio 1,Livello 1,Punti 1,Punti possibili 1,Esercizio 2,Livello 2,Punti 2,Punti possibili 2,"
    "Esercizio 3,Livello 3,Punti 3,Punti possibili 3,Esercizio 4,Livello 4,Punti 4,Punti possibili 4,"
    "Esercizio 5,Livello 5,Punti 5,Punti possibili 5,Esercizio 6,Livello 6,Punti 6,Punti possibili 6,"
    "Esercizio 7,Livello 7,Punti 7,Punti possibili 7,Esercizio 8,Livello 8,Punti 8,Punti possibili 8,"
    "Esercizio 9,Livello 9,Punti 9,Punti possibili 9,"
    "Totale punti,Totale punti possibili,Punti (su 20)\r\n";

const std::string kDutchHeader =
    "Datum,Leerling,Toets,"
    "Oefening 1,Niveau 1,Punten 1,Mogelijke punten 1,Oefening 2,Niveau 2,Punten 2,Mogelijke punten 2,"
    "Oefening 3,Niveau 3,Punten 3,Mogelijke punten 3,Oefening 4,Niveau 4,Punten 4,Mogelijke punten 4,"
    "Oefening 5,Niveau 5,Punten 5,Mogelijke punten 5,Oefening 6,Niveau 6,Punten 6,Mogelijke punten 6,"
    "Oefening 7,Niveau 7,Punten 7,Mogelijke punten 7,Oefening 8,Niveau 8,Punten 8,Mogelijke punten 8,"
    "Oefening 9,Niveau 9,Punten 9,Mogelijke punten 9,"
    "Totaal punten,Totaal mogelijke punten,Punten (van 20)\r\n";

// A teacher's test of the plan TEST1.MAS run in a directory, with the pupil and the dates of
// its passes fixed.
struct ResultsScene : RunnerScene {
    ResultsScene(const std::string& script, const std::string& directory, std::vector<LocalTime> dates = {kFriday})
        : RunnerScene(script, directory, "test1"), dates_(std::move(dates)) {
        ctx->options.pupilName = "Zoé \"Zed\", Martin";
        ctx->options.localTime = [this] { return dates_.at(std::min(passes++, dates_.size() - 1)); };
    }
    size_t passes = 0;

private:
    std::vector<LocalTime> dates_;
};

int pixel(const Page& page, int x, int y) {
    return page[static_cast<size_t>(y * kScreenWidth + x)];
}

// Clicks that start each of `rows` exercises (which the scoring exercise answers at once), a
// look at the final screen, and QUIT.
std::string finalScreenScript(int rows) {
    std::string script = "wait 0.2\n";
    for (int i = 0; i < rows; ++i) script += "click 100 100\nwait 0.1\n";
    return script + "wait 1\nshot final\n" + click(kQuitButton);
}

TestPlan twoRowPlan() {
    TestPlan plan;
    plan.rows[0] = {7, 3, 3, 2};  // G, shown level 2: 2 right of 3, 4 of 6 points
    plan.rows[3] = {1, 1, 2, 1};  // A, shown level 0: none right, 0 of 2
    return plan;
}

// The record of twoRowPlan: rows 2, 3 and 5 to 9 empty, 4 of 8 points, grade 10.
const std::string kTwoRowRecord =
    "2025-03-14T09:05:07+01:00,\"Zoé \"\"Zed\"\", Martin\",TEST1.MAS,G,2,4,6,,,,,,,,,A,0,0,2,"
    ",,,,,,,,,,,,,,,,,,,,4,8,10\r\n";

TEST(Results, TheFinalScreenAppendsTheRecordWithTheHeaderToANewFile) {
    TempDir dir;
    ResultsScene run(finalScreenScript(2), dir.path());
    ASSERT_TRUE(run.play(twoRowPlan()));
    EXPECT_EQ(readFileText(dir.file("TEST1.CSV")), kFrenchHeader + kTwoRowRecord);
    const Page& final = run.shot("final");
    EXPECT_EQ(cells(final, 5, 35, 11), " 4   /   8 ");
    EXPECT_EQ(cells(final, 3, 62, 7), "10 / 20");
    EXPECT_EQ(cells(final, 6, 1, 40), std::string(40, ' '));  // no word of the record on the screen
}

TEST(Results, EachRecordWrittenIsToldToTheFrontEnd) {
    TempDir dir;
    ResultsScene run(finalScreenScript(2), dir.path());
    std::vector<std::string> written;
    run.ctx->options.fileWritten = [&](const std::string& path) { written.push_back(path); };
    ASSERT_TRUE(run.play(twoRowPlan()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(std::filesystem::path(written[0]), std::filesystem::path(dir.file("TEST1.CSV")));
}

TEST(Results, EachPassAppendsItsOwnRecordUnderOneHeader) {
    TempDir dir;
    TestPlan plan;
    plan.rows[4] = {5, 2, 2, 3};
    // Pass 1: both answers right; a click beside QUIT runs the test again; pass 2: one right.
    ResultsScene run(
        "wait 0.2\nclick 100 100\nclick 100 100\nclick 100 100\nwait 1\nclick 300 200\nwait 0.2\n"
        "click 100 100\nclick 100 100\nclick 500 100\nwait 1\n" +
            click(kQuitButton),
        dir.path(), {kFriday, kMonday});
    ASSERT_TRUE(run.play(plan, kClickingExercises));
    const std::string rows1to4 = ",,,,,,,,,,,,,,,,";
    const std::string rows6to9 = ",,,,,,,,,,,,,,,,";
    EXPECT_EQ(readFileText(dir.file("TEST1.CSV")),
              kFrenchHeader + "2025-03-14T09:05:07+01:00,\"Zoé \"\"Zed\"\", Martin\",TEST1.MAS" + rows1to4 +
                  ",E,1,6,6" + rows6to9 +
                  ",6,6,20\r\n"
                  "2025-03-17T14:30:00+01:00,\"Zoé \"\"Zed\"\", Martin\",TEST1.MAS" +
                  rows1to4 + ",E,1,3,6" + rows6to9 + ",3,6,10\r\n");
}

// A front end that sends passes on (the class server's page) is handed each pass as its final
// screen appears: the date of its record and every row of the plan, the points won of the
// points possible (coefficient x questions), 0 of 0 for a row that does not run.
TEST(Results, EachFinishedPassIsHandedToTheFrontEnd) {
    TempDir dir;
    TestPlan plan;
    plan.rows[1] = {5, 2, 2, 3};  // E, 2 questions worth 3 points each
    plan.rows[6] = {7, 1, 1, 1};  // G, 1 question worth 1 point
    // Pass 1: E right twice, G wrong; a click beside QUIT; pass 2: E right then wrong, G right.
    ResultsScene run(
        "wait 0.2\nclick 100 100\nclick 100 100\nclick 100 100\nclick 100 100\nclick 500 100\nwait 1\n"
        "click 300 200\nwait 0.2\n"
        "click 100 100\nclick 100 100\nclick 500 100\nclick 100 100\nclick 100 100\nwait 1\n" +
            click(kQuitButton),
        dir.path(), {kFriday, kMonday});
    std::vector<FinishedPass> handed;
    run.ctx->options.passFinished = [&](const FinishedPass& pass) {
        handed.push_back(pass);
        return PassHandOver::Kept;
    };
    ASSERT_TRUE(run.play(plan, kClickingExercises));
    ASSERT_EQ(handed.size(), 2u);
    const auto scores = [](const FinishedPass& pass) {
        std::vector<std::pair<int, int>> out;
        for (const PassRowScore& r : pass.rows) out.emplace_back(r.points, r.possible);
        return out;
    };
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(handed[0].finishedAt, "2025-03-14T09:05:07+01:00");
    EXPECT_EQ(scores(handed[0]), (Rows{{0, 0}, {6, 6}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}}));
    EXPECT_EQ(handed[1].finishedAt, "2025-03-17T14:30:00+01:00");
    EXPECT_EQ(scores(handed[1]), (Rows{{0, 0}, {3, 6}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}}));
    const std::string file = readFileText(dir.file("TEST1.CSV"));  // the results file as before
    EXPECT_NE(file.find("\r\n2025-03-14T09:05:07+01:00,"), std::string::npos);
    EXPECT_NE(file.find("\r\n2025-03-17T14:30:00+01:00,"), std::string::npos);
}

// The final screen says that the result was not recorded only when the pass is nowhere: the
// front end neither sent nor kept it, or it sends no passes on and the results file was not
// written.
struct HandOverCase {
    const char* name;
    std::optional<PassHandOver> frontEnd;  // none: no front end that sends passes on
    bool fileWritable;
    bool lineShown;
};

void PrintTo(const HandOverCase& c, std::ostream* out) {
    *out << c.name;
}

class HandOverTest : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverTest, TheLineOnlyForAPassThatIsNowhere) {
    TempDir dir;
    if (!GetParam().fileWritable) std::filesystem::create_directory(dir.file("TEST1.CSV"));
    TestPlan plan;
    plan.rows[0] = {2, 2, 1, 1};
    ResultsScene run(finalScreenScript(1), dir.path());
    if (GetParam().frontEnd)
        run.ctx->options.passFinished = [&](const FinishedPass&) { return *GetParam().frontEnd; };
    testing::internal::CaptureStderr();
    const bool returned = run.play(plan);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned);
    EXPECT_EQ(cells(run.shot("final"), 5, 1, 26),
              GetParam().lineShown ? " Résultat non enregistré  " : std::string(26, ' '));
    EXPECT_EQ(run.ctx->platform.resultsNotRecorded > 0, !GetParam().fileWritable);
}

INSTANTIATE_TEST_SUITE_P(Passes, HandOverTest,
                         testing::Values(HandOverCase{"kept_file_refused", PassHandOver::Kept, false, false},
                                         HandOverCase{"kept_file_written", PassHandOver::Kept, true, false},
                                         HandOverCase{"lost_file_written", PassHandOver::Lost, true, true},
                                         HandOverCase{"lost_file_refused", PassHandOver::Lost, false, true},
                                         HandOverCase{"not_taken_file_written", PassHandOver::NotTaken, true, false},
                                         HandOverCase{"not_taken_file_refused", PassHandOver::NotTaken, false, true},
                                         HandOverCase{"no_front_end_file_refused", std::nullopt, false, true}),
                         [](const testing::TestParamInfo<HandOverCase>& info) {
                             return std::string(info.param.name);
                         });

// The final screen's grade: the whole part of points x f + 0.5, with f = 20 / possible points
// rounded to single precision first.
int gradeByTheRule(int points, int maxPoints) {
    const float f = static_cast<float>(20.0 / maxPoints);
    return static_cast<int>(std::floor(points * static_cast<double>(f) + 0.5));
}

struct GradeCase {
    TestRow row;  // the one row; the scoring exercise answers level - 1 right
    int points, maxPoints;
    int grade;  // as the final screen shows it
};

void PrintTo(const GradeCase& c, std::ostream* out) {
    *out << c.points << " of " << c.maxPoints;
}

class RecordedGradeTest : public testing::TestWithParam<GradeCase> {};

// The grade column says what the final screen shows, where the grade needs rounding too.
TEST_P(RecordedGradeTest, IsTheFinalScreensGrade) {
    const GradeCase& c = GetParam();
    ASSERT_EQ(gradeByTheRule(c.points, c.maxPoints), c.grade);
    TempDir dir;
    ResultsScene run(finalScreenScript(1), dir.path());
    TestPlan plan;
    plan.rows[0] = c.row;
    ASSERT_TRUE(run.play(plan));
    const Page& final = run.shot("final");
    const std::string shown = cells(final, 3, 62, 7);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%2d / 20", c.grade);
    EXPECT_EQ(shown, expected);
    const std::string csv = readFileText(dir.file("TEST1.CSV"));
    const std::string tail = "," + std::to_string(c.points) + "," + std::to_string(c.maxPoints) + "," +
                             std::to_string(c.grade) + "\r\n";
    ASSERT_GE(csv.size(), tail.size());
    EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, RecordedGradeTest,
    testing::Values(GradeCase{{7, 8, 9, 1}, 7, 9, 16},    // 15.555... rounds up
                    GradeCase{{7, 5, 9, 1}, 4, 9, 9},     // 8.888...
                    GradeCase{{7, 2, 8, 3}, 3, 24, 2},    // 2.5 in exact terms, just short of it in single precision
                    GradeCase{{7, 8, 8, 3}, 21, 24, 17},  // 17.5 in exact terms
                    GradeCase{{7, 4, 4, 3}, 9, 12, 15}, GradeCase{{7, 3, 7, 1}, 2, 7, 6}));  // 5.714...

struct RecordCase {
    const char* name;
    std::vector<std::pair<int, TestRow>> rows;  // index, row
    std::vector<TestResult> results;
    std::string fromExercise1;  // the record after the date, the pupil and the plan
};

void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, Fields) {
    PassRecord pass{kFriday, "Zoé", "T.MAS", {}, GetParam().results};
    for (const auto& [index, row] : GetParam().rows) pass.plan.rows[static_cast<size_t>(index)] = row;
    const std::string record = resultsRecord(pass);
    EXPECT_EQ(std::count(record.begin(), record.end(), ','), kResultsColumns - 1);
    EXPECT_EQ(record, "2025-03-14T09:05:07+01:00,Zoé,T.MAS," + GetParam().fromExercise1);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RecordTest,
    testing::Values(
        // No possible points: the final screen shows "--", the grade stays empty.
        RecordCase{"no_grade", {{0, {6, 1, 0, 2}}}, {{"", 0, 0}}, "F,0,0,0" + std::string(32, ',') + ",0,0,\r\n"},
        RecordCase{
            "negative_count", {{0, {6, 1, -3, 1}}}, {{"", 0, -3}}, "F,0,0,-3" + std::string(32, ',') + ",0,-3,\r\n"},
        RecordCase{
            "last_row_only", {{8, {4, 10, 5, 3}}}, {{"", 15, 15}}, std::string(32, ',') + "D,9,15,15,15,15,20\r\n"},
        // A row the runner skips (no such exercise) is an empty row of the record.
        RecordCase{"skipped_row",
                   {{0, {9, 1, 1, 1}}, {1, {2, 4, 2, 1}}},
                   {{"", 1, 2}},
                   ",,,,B,3,1,2" + std::string(28, ',') + ",1,2,10\r\n"},
        RecordCase{"all_rows",
                   {{0, {1, 1, 1, 1}},
                    {1, {2, 2, 1, 1}},
                    {2, {3, 3, 1, 1}},
                    {3, {4, 4, 1, 1}},
                    {4, {5, 5, 1, 1}},
                    {5, {6, 6, 1, 1}},
                    {6, {7, 7, 1, 1}},
                    {7, {1, 8, 1, 1}},
                    {8, {2, 9, 1, 1}}},
                   {{"", 1, 1},
                    {"", 0, 1},
                    {"", 1, 1},
                    {"", 0, 1},
                    {"", 1, 1},
                    {"", 0, 1},
                    {"", 1, 1},
                    {"", 0, 1},
                    {"", 1, 1}},
                   "A,0,1,1,B,1,0,1,C,2,1,1,D,3,0,1,E,4,1,1,F,5,0,1,G,6,1,1,A,7,0,1,B,8,1,1,5,9,11\r\n"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

struct TextCase {
    std::string text, field;
};

class CsvTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(CsvTextTest, Field) {
    EXPECT_EQ(csvText(GetParam().text), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CsvTextTest,
    testing::Values(TextCase{"Zoé", "Zoé"}, TextCase{"Łukasz Żółć", "Łukasz Żółć"}, TextCase{"", ""},
                    TextCase{"Martin, Zoé", "\"Martin, Zoé\""}, TextCase{"Zoé \"Zed\"", "\"Zoé \"\"Zed\"\"\""},
                    TextCase{"\"", "\"\"\"\""}, TextCase{" Zoé", "\" Zoé\""}, TextCase{"Zoé ", "\"Zoé \""},
                    TextCase{"O'Neil", "O'Neil"},
                    // one line, no control characters
                    TextCase{"Zoé\r\nMartin\tB\x7f", "ZoéMartinB"},
                    TextCase{"a\xc2\x85"
                             "b",
                             "ab"},
                    // malformed UTF-8 and code points that UTF-8 cannot carry
                    TextCase{"Zo\xe9", "Zo\xef\xbf\xbd"}, TextCase{"\xed\xa0\x80", "\xef\xbf\xbd"},
                    TextCase{"\xf7\xbf\xbf\xbf", "\xef\xbf\xbd"},
                    // never a formula in a spreadsheet
                    TextCase{"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""}, TextCase{"+1", "'+1"},
                    TextCase{"-1", "'-1"}, TextCase{"@SUM(A1)", "'@SUM(A1)"}, TextCase{"\t=1", "'=1"},
                    // nor when a spreadsheet splits the line at another separator
                    TextCase{"Martin; Zoé", "\"Martin; Zoé\""}, TextCase{"x;=1+1;", "\"x;'=1+1;\""},
                    TextCase{"x,+1", "\"x,'+1\""}, TextCase{"x =1", "x '=1"}, TextCase{"x|@A1", "x|'@A1"},
                    TextCase{"x;;-1", "\"x;;'-1\""}, TextCase{"\"=1\"", "\"\"\"'=1\"\"\""},
                    TextCase{"Jean-Pierre", "Jean-Pierre"}, TextCase{"a=b", "a=b"}));

TEST(Results, HeaderInTheProgramsLanguage) {
    EXPECT_EQ(resultsHeader(Language::French), kFrenchHeader);
    EXPECT_EQ(resultsHeader(Language::English), kEnglishHeader);
    EXPECT_EQ(resultsHeader(Language::German), kGermanHeader);
    EXPECT_EQ(resultsHeader(Language::Spanish), kSpanishHeader);
    EXPECT_EQ(resultsHeader(Language::Italian), kItalianHeader);
    EXPECT_EQ(resultsHeader(Language::Dutch), kDutchHeader);
    TempDir dir;
    writeFileText(dir.file("config.KVX"), "");
    ResultsScene run(finalScreenScript(2), dir.path());
    ASSERT_TRUE(run.play(twoRowPlan()));
    EXPECT_EQ(readFileText(dir.file("TEST1.CSV")), kEnglishHeader + kTwoRowRecord);
}

TEST(Results, FileNameBesideThePlan) {
    EXPECT_EQ(resultsFileName("TEST1.MAS"), "TEST1.CSV");
    EXPECT_EQ(resultsFileName("ÉTÉ.MAS"), "ÉTÉ.CSV");
    EXPECT_EQ(resultsFileName(""), "");
    EXPECT_EQ(resultsFileName(".MAS"), "");
}

struct ExistingCase {
    const char* name;
    std::string fileName;  // the results file already there
    std::string content;
    unsigned mode;
};

void PrintTo(const ExistingCase& c, std::ostream* out) {
    *out << c.name;
}

class ExistingFileTest : public testing::TestWithParam<ExistingCase> {};

// The record goes to the file there, found without regard to case, with the header only when
// that file is empty (made ready by the teacher), and the file keeps its permission bits.
TEST_P(ExistingFileTest, RecordAppended) {
    const auto& c = GetParam();
    TempDir dir;
    writeFileText(dir.file(c.fileName), c.content);
    ::chmod(dir.file(c.fileName).c_str(), c.mode);
    ResultsScene run(finalScreenScript(2), dir.path());
    ASSERT_TRUE(run.play(twoRowPlan()));
    EXPECT_EQ(readFileText(dir.file(c.fileName)),
              c.content + (c.content.empty() ? kFrenchHeader : "") + kTwoRowRecord);
    EXPECT_EQ(permissionBits(dir.file(c.fileName)), c.mode);
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);  // no second file of another case
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExistingFileTest,
    testing::Values(ExistingCase{"empty_for_the_class", "TEST1.CSV", "", 0620},
                    ExistingCase{"with_records", "TEST1.CSV", kFrenchHeader + kTwoRowRecord, 0644},
                    ExistingCase{"english_header", "TEST1.CSV", kEnglishHeader, 0664},
                    ExistingCase{"other_case", "test1.csv", "Date\r\n", 0600}),
    [](const testing::TestParamInfo<ExistingCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    const char* reason;  // as stderr gives it
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureTest : public testing::TestWithParam<FailureCase> {};

// Nothing is written, the final screen says so under the totals and still works, and stderr
// names the file and the reason.
TEST_P(FailureTest, FinalScreenStillWorks) {
    TempDir dir;
    GetParam().prepare(dir);
    const auto before = std::filesystem::status(dir.file("TEST1.CSV")).type();
    TestPlan plan;
    plan.rows[2] = {3, 4, 5, 2};
    ResultsScene run(
        "wait 0.2\nclick 100 100\nwait 1\nshot final\nclick 300 200\nwait 0.2\nshot again\n"
        "click 100 100\nwait 1\n" +
            click(kQuitButton),
        dir.path());
    testing::internal::CaptureStderr();
    const bool returned = run.play(plan);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_TRUE(returned);  // QUIT still leaves
    const Page& final = run.shot("final");
    EXPECT_EQ(cells(final, 1, 2, 44), " MESURES          niveau  3       6   /   10");
    EXPECT_EQ(cells(final, 4, 35, 11), " 6   /   10");
    EXPECT_EQ(cells(final, 5, 1, 26), " Résultat non enregistré  ");
    EXPECT_EQ(cells(final, 3, 62, 7), "12 / 20");
    EXPECT_EQ(cells(run.shot("again"), 2, 2, 8), " MESURES");  // another click still runs it again
    EXPECT_EQ(std::filesystem::status(dir.file("TEST1.CSV")).type(), before);
    const std::string said = "korvex: result not recorded in " + dir.file("TEST1.CSV") + ": " + GetParam().reason +
                             "\n";
    EXPECT_EQ(stderrText, said + said);  // once for each pass
}

void makeFolderReadOnly(const TempDir& dir) {
    ::chmod(dir.path().c_str(), 0555);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FailureTest,
    testing::Values(FailureCase{"read_only_folder", makeFolderReadOnly, "the folder is read-only"},
                    FailureCase{"read_only_file",
                                [](const TempDir& dir) {
                                    writeFileText(dir.file("TEST1.CSV"), "old\r\n");
                                    ::chmod(dir.file("TEST1.CSV").c_str(), 0444);
                                },
                                "the file is read-only"},
                    FailureCase{"fifo", [](const TempDir& dir) { ::mkfifo(dir.file("TEST1.CSV").c_str(), 0666); },
                                "it is not a regular file"},
                    FailureCase{"folder",
                                [](const TempDir& dir) { std::filesystem::create_directory(dir.file("TEST1.CSV")); },
                                "it is not a regular file"},
                    FailureCase{"link",
                                [](const TempDir& dir) {
                                    writeFileText(dir.file("OTHER"), "x");
                                    std::filesystem::create_symlink("OTHER", dir.file("TEST1.CSV"));
                                },
                                "it is a symbolic link, which is not written through"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(Results, ALinkedFileIsLeftAlone) {
    TempDir dir;
    writeFileText(dir.file("OTHER"), "x");
    std::filesystem::create_symlink("OTHER", dir.file("TEST1.CSV"));
    ResultsScene run(finalScreenScript(2), dir.path());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run.play(twoRowPlan()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFileText(dir.file("OTHER")), "x");
}

// Nine rows put the totals on the panel's last text row: the line stands left of them, in
// English with config.KVX.
TEST(Results, TheLineBesideTheTotalsOfNineRowsInEnglish) {
    TempDir dir;
    writeFileText(dir.file("config.KVX"), "");
    makeFolderReadOnly(dir);
    TestPlan plan;
    for (auto& row : plan.rows) row = {2, 2, 1, 1};
    ResultsScene run(finalScreenScript(9), dir.path());
    testing::internal::CaptureStderr();
    const bool returned = run.play(plan);
    testing::internal::GetCapturedStderr();
    ::chmod(dir.path().c_str(), 0700);
    ASSERT_TRUE(returned);
    const Page& final = run.shot("final");
    EXPECT_EQ(cells(final, 10, 30, 20), "____________________");
    EXPECT_EQ(cells(final, 12, 1, 45), " Result not recorded" + std::string(14, ' ') + " 9   /   9 ");
    EXPECT_EQ(pixel(final, 0, 177), 0);  // the panel as it always is
    EXPECT_EQ(pixel(final, 0, 178), 11);
}

// A file that another machine keeps locked: the final screen comes after the wait, with the line.
TEST(Results, ALockHeldThroughTheWaitIsNotWaitedForLonger) {
    TempDir dir;
    writeFileText(dir.file("TEST1.CSV"), "old\r\n");
    const int holder = ::open(dir.file("TEST1.CSV").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_SETLK, &lock), 0);
    TestPlan plan;
    plan.rows[0] = {2, 2, 1, 1};
    ResultsScene run(finalScreenScript(1), dir.path());
    testing::internal::CaptureStderr();
    const bool returned = run.play(plan);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ::close(holder);
    ASSERT_TRUE(returned);
    EXPECT_EQ(cells(run.shot("final"), 5, 1, 26), " Résultat non enregistré  ");
    EXPECT_EQ(stderrText, "korvex: result not recorded in " + dir.file("TEST1.CSV") +
                              ": another program held its lock for more than 5 s\n");
    EXPECT_EQ(readFileText(dir.file("TEST1.CSV")), "old\r\n");
}

// The program itself on a one-question test: its exit status tells a script whether the pass
// was recorded.
struct StatusCase {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    int status;
    const char* says;  // stderr
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatusTest, TellsWhetherThePassWasRecorded) {
    const StatusCase& c = GetParam();
    TempDir dir;
    TestPlan plan;
    plan.rows[0] = {7, 1, 1, 1};
    const std::vector<uint8_t> planBytes = testFileBytes(plan);
    dir.write("ONE.MAS", planBytes);
    // The title, START, the announcement, one answer, the final screen's QUIT.
    dir.write("pupil.script",
              "wait 0.3\nclick 320 200\nwait 0.3\nclick 60 328\nwait 0.3\nclick 300 200\nwait 0.5\n"
              "click 600 200\nwait 6\nclick 50 330\nwait 1\n");
    c.prepare(dir);
    const std::string command = "cd '" + dir.path() +
                                "' && '" KORVEX_BINARY
                                "' --headless --seed 1 --script pupil.script --pupil Zoé one 2>stderr.txt";
    const int raw = std::system(command.c_str());
    ::chmod(dir.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    EXPECT_EQ(readFileText(dir.file("stderr.txt")), c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Headless, ExitStatusTest,
    testing::Values(StatusCase{"recorded", [](const TempDir&) {}, 0, ""},
                    StatusCase{"read_only_file",
                               [](const TempDir& d) {
                                   d.write("ONE.CSV", "");
                                   ::chmod(d.file("ONE.CSV").c_str(), 0444);
                               },
                               1, "korvex: result not recorded in ./ONE.CSV: the file is read-only\n"},
                    StatusCase{"fifo", [](const TempDir& d) { ::mkfifo(d.file("ONE.CSV").c_str(), 0644); }, 1,
                               "korvex: result not recorded in ./ONE.CSV: it is not a regular file\n"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// A full disk, as a write beyond the file-size limit (EFBIG): the part of the record that was
// written is taken back, and the final screen says that the result was not recorded. Runs in
// a child process of its own, which exits with 0 when both held.
void runWithAFullDisk(const TempDir& dir, const std::string& old) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{old.size() + 20, old.size() + 20};  // 20 bytes of the record fit
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ResultsScene run(finalScreenScript(2), dir.path());
    run.play(twoRowPlan());
    const bool shown = cells(run.shot("final"), 6, 1, 26) == " Résultat non enregistré  ";
    std::exit(shown && readFileText(dir.file("TEST1.CSV")) == old ? 0 : 1);
}

TEST(ResultsDeathTest, AFailingWriteLeavesTheFileAsItWas) {
    TempDir dir;
    writeFileText(dir.file("TEST1.CSV"), kFrenchHeader);
    EXPECT_EXIT(runWithAFullDisk(dir, kFrenchHeader), testing::ExitedWithCode(0),
                "result not recorded in .*/TEST1.CSV: File too large");
}

}  // namespace
