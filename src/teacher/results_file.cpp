/*
 * Records a finished pass in two places: it is handed to the passFinished callback when one is
 * set, and appended as one CSV line to a results file named after the plan when the pass has a
 * plan name. Both are made from one PassRecord, so they agree on the time and the scores. Free
 * text goes through csvText, while numbers and exercise letters are written as they are. The
 * header and the record are built separately and must keep the same columns in the same order.
 */
#include "teacher/results_file.h"

#include <iostream>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/locked_append.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

// Tested on decoded characters, not bytes, because the values 0x80..0x9F also occur as bytes
// inside ordinary UTF-8 sequences.
bool controlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Surrogates and values above 0x10FFFF have no valid UTF-8 form; the caller puts U+FFFD in their
// place.
bool codePoint(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::string validUtf8WithoutControls(std::string_view utf8) {
    std::string out;
    for (const char32_t c : decodeUtf8(utf8)) {
        if (controlCharacter(c)) continue;
        appendUtf8(out, codePoint(c) ? c : U'\uFFFD');
    }
    return out;
}

// The characters that a spreadsheet may take for the field separator when it opens the file
// (a French one takes the semicolon), and the quote, after which it starts a quoted field.
constexpr std::string_view kCellStarts = ",;\t |\"";
// What a spreadsheet works out as a formula when a cell begins with it.
constexpr std::string_view kFormulaStarts = "=+-@";
// A field holding any of these is quoted.
constexpr std::string_view kQuotedFor = ",;\t\r\n\"";

// An apostrophe before each formula start that begins the text or follows a character where
// a spreadsheet may begin a cell, so that no cell of the text is ever worked out, whatever
// separator the spreadsheet picks.
std::string neutralisedFormulas(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks back in the source text, not in out, so an added apostrophe has no effect on the
        // next character. "a;=1" becomes "a;'=1", while "a=1" stays as it is.
        const bool cellStart = i == 0 || kCellStarts.find(text[i - 1]) != std::string_view::npos;
        if (cellStart && kFormulaStarts.find(text[i]) != std::string_view::npos) out += '\'';
        out += text[i];
    }
    return out;
}

// The fields must arrive already quoted where needed. An empty one still gets its comma, which
// keeps the later columns in place.
std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line + kLineEnd;
}

std::string letterOf(int exercise) {
    return std::string(1, static_cast<char>('A' + exercise - 1));
}

}  // namespace

std::string resultsFileName(std::string_view planName) {
    constexpr std::string_view kPlanExtension = ".MAS";
    // The comparison also refuses a bare ".MAS", which would leave no name before the extension.
    // "T1.MAS" gives "T1.CSV".
    if (planName.size() <= kPlanExtension.size() || !planName.ends_with(kPlanExtension)) return "";
    return std::string(planName.substr(0, planName.size() - kPlanExtension.size())) + ".CSV";
}

std::string csvText(std::string_view utf8) {
    // Control characters go first, since dropping one can bring a formula sign to the front of the
    // text. Quoting comes last, so that the apostrophes stand inside the quotes: a,=b ends as
    // "a,'=b".
    const std::string text = neutralisedFormulas(validUtf8WithoutControls(utf8));
    const bool quoted = text.find_first_of(kQuotedFor) != std::string::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return text;
    std::string out = "\"";
    // A quote inside the field is doubled so that it does not end the field.
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string resultsHeader(Language language) {
    const ResultsHeaderTexts& words = textsOf(language).resultsHeader;
    std::vector<std::string> fields = {std::string(words.date), std::string(words.pupil), std::string(words.test)};
    for (int r = 1; r <= kTestRows; ++r) {
        // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
        const std::string n = std::string(" ").append(std::to_string(r));
        // Four columns for each row, in the order resultsRecord fills them: 3 + 9 x 4 + 3 = 42
        // fields.
        for (std::string_view word : {words.exercise, words.level, words.points, words.possiblePoints})
            fields.push_back(std::string(word) + n);
    }
    fields.push_back(std::string(words.totalPoints));
    fields.push_back(std::string(words.totalPossiblePoints));
    fields.push_back(std::string(words.grade));
    for (std::string& f : fields) f = csvText(f);
    return csvLine(fields);
}

std::string resultsRecord(const PassRecord& pass) {
    std::vector<std::string> fields = {iso8601(pass.when), csvText(pass.pupil), csvText(pass.planName)};
    size_t next = 0;
    for (const TestRow& row : pass.plan.rows) {
        // next moves on only for rows that ran. With just rows 1 and 3 filled, row 2 gets four
        // empty fields and row 3 takes results[1]. The size check leaves a row empty when its
        // result is missing, instead of reading past the end.
        if (!rowRuns(row) || next >= pass.results.size()) {
            fields.insert(fields.end(), 4, "");
            continue;
        }
        const TestResult& result = pass.results[next++];
        fields.push_back(letterOf(row.exercise));
        fields.push_back(std::to_string(row.level - 1));
        // Numbers bypass csvText, so a negative one such as -9 gets no apostrophe and stays a
        // number.
        fields.push_back(std::to_string(result.points));
        fields.push_back(std::to_string(result.maxPoints));
    }
    const TestTotals totals = resultTotals(pass.results);
    const std::optional<int> grade = testGrade(totals.points, totals.maxPoints);
    fields.push_back(std::to_string(totals.points));
    fields.push_back(std::to_string(totals.maxPoints));
    // Without possible points the field stays empty, because a 0 would read as a real grade.
    fields.push_back(grade ? std::to_string(*grade) : "");
    return csvLine(fields);
}

namespace {

struct ResultsSave {
    bool recorded = false;
    std::string path;    // the results file
    std::string reason;  // why it was not recorded
};

ResultsSave appendRecord(Context& ctx, const PassRecord& pass) {
    ResultsSave save;
    const std::string name = resultsFileName(pass.planName);
    if (name.empty()) {
        save.reason = "the test has no file name";
        return save;
    }
    save.path = findFile(ctx.options, name).value_or(ctx.options.directory + "/" + name);
    AppendWait wait;
    wait.lock_s = kResultsLockWait_s;
    wait.whileWaiting = [&ctx] { idleUntil(ctx, 0.0); };  // the screen stays shown, and the window answers
    // The header and the record are worked out before appendLocked starts, so none of that work is
    // done while it waits.
    const AppendResult appended = appendLocked(save.path, resultsHeader(currentLanguage(ctx)), resultsRecord(pass),
                                               wait);
    save.recorded = appended.written;
    save.reason = appended.reason;
    if (save.recorded && ctx.options.fileWritten) ctx.options.fileWritten(save.path);
    if (!save.recorded) ++ctx.platform.resultsNotRecorded;
    if (!save.recorded) std::cerr << "korvex: result not recorded in " << save.path << ": " << save.reason << "\n";
    return save;
}

PassRecord passOf(const Context& ctx, const TestPlan& plan, const std::vector<TestResult>& results) {
    return PassRecord{ctx.options.localTime ? ctx.options.localTime() : systemLocalTime(), ctx.options.pupilName,
                      ctx.state.testFileName, plan, results};
}

}  // namespace

// Pairs rows with results as resultsRecord does, so the two must change together. A row that did
// not run still gets a default score, which keeps index i on plan row i + 1.
FinishedPass finishedPass(const PassRecord& pass) {
    FinishedPass finished;
    finished.finishedAt = iso8601(pass.when);
    size_t next = 0;
    for (const TestRow& row : pass.plan.rows) {
        PassRowScore score;
        if (rowRuns(row) && next < pass.results.size()) {
            score.points = pass.results[next].points;
            score.possible = pass.results[next].maxPoints;
            ++next;
        }
        finished.rows.push_back(score);
    }
    return finished;
}

bool recordPass(Context& ctx, const TestPlan& plan, const std::vector<TestResult>& results) {
    const PassRecord pass = passOf(ctx, plan, results);
    const PassHandOver handOver = ctx.options.passFinished ? ctx.options.passFinished(finishedPass(pass))
                                                           : PassHandOver::NotTaken;
    // The append is tried whatever the callback answered, so a pass can be held in both places.
    const bool written = pass.planName.empty() || appendRecord(ctx, pass).recorded;
    // Once the callback has taken the pass, its answer alone decides the result; the file's
    // outcome counts only for NotTaken.
    return handOver == PassHandOver::NotTaken ? written : handOver == PassHandOver::Kept;
}
