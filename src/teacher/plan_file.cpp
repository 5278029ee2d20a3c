#include "teacher/plan_file.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"

namespace {

constexpr int kFieldWidth = 14;
constexpr int kNumbersInFile = 4 * kTestRows;

// A number as the file writes it: its sign position, its digits and a blank.
std::string numberItem(int16_t value) {
    return signedDecimal(value) + " ";
}

void appendRow(std::string& out, const TestRow& row) {
    const int16_t values[4] = {row.exercise, row.level, row.questionCount, row.coefficient};
    std::string line;
    for (int i = 0; i < 3; ++i) {
        line += numberItem(values[i]);  // at most 7 characters, so each fills one field
        line.append(kFieldWidth - line.size() % kFieldWidth, ' ');
    }
    line += numberItem(values[3]);
    out += line + "\r\n";
}

// Reads the file's items one after another.
class ItemReader {
public:
    explicit ItemReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // The first line's text item: blanks and tabs around it skipped, up to a comma or the
    // line's end.
    std::string textItem() {
        while (at_ < bytes_.size() && isBlank(bytes_[at_])) ++at_;
        std::string item;
        while (at_ < bytes_.size() && !isLineEnd(bytes_[at_]) && bytes_[at_] != ',')
            item += static_cast<char>(bytes_[at_++]);
        while (!item.empty() && isBlank(static_cast<uint8_t>(item.back()))) item.pop_back();
        finishItem();
        return item;
    }

    // The next number item: blanks and line ends skipped, up to a blank, a comma or a line
    // end; an empty item ended by a comma is 0. Nothing when the file is over or the item is
    // not a 16-bit whole number.
    std::optional<int16_t> numberItem() {
        while (at_ < bytes_.size() && (isBlank(bytes_[at_]) || isLineEnd(bytes_[at_]))) ++at_;
        if (at_ >= bytes_.size()) return std::nullopt;
        if (bytes_[at_] == ',') {
            ++at_;
            return 0;
        }
        std::string item;
        while (at_ < bytes_.size() && bytes_[at_] != ' ' && bytes_[at_] != '\t' && bytes_[at_] != ',' &&
               !isLineEnd(bytes_[at_]))
            item += static_cast<char>(bytes_[at_++]);
        finishItem();
        return wholeNumber(item);
    }

    // Whether only blanks, line ends and an end-of-file mark are left.
    bool atEnd() {
        while (at_ < bytes_.size() && (isBlank(bytes_[at_]) || isLineEnd(bytes_[at_]))) ++at_;
        if (at_ < bytes_.size() && bytes_[at_] == kEndOfFileMark) ++at_;
        return at_ == bytes_.size();
    }

private:
    static constexpr uint8_t kEndOfFileMark = 26;
    static bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }
    static bool isBlank(uint8_t c) { return c == ' ' || c == '\t'; }

    // Blanks after an item, then one comma that ends it, belong to the item.
    void finishItem() {
        while (at_ < bytes_.size() && (bytes_[at_] == ' ' || bytes_[at_] == '\t')) ++at_;
        if (at_ < bytes_.size() && bytes_[at_] == ',') ++at_;
    }

    static std::optional<int16_t> wholeNumber(const std::string& item) {
        size_t i = 0;
        bool negative = false;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
        while (i + 1 < item.size() && item[i] == '0') ++i;  // leading zeros
        if (i == item.size() || item.size() - i > 6) return std::nullopt;
        long value = 0;
        for (; i < item.size(); ++i) {
            if (item[i] < '0' || item[i] > '9') return std::nullopt;
            value = value * 10 + (item[i] - '0');
        }
        if (negative) value = -value;
        if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
        return static_cast<int16_t>(value);
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

int16_t clampTo(int16_t value, int low, int high) {
    return static_cast<int16_t>(std::clamp<int>(value, low, high));
}

}  // namespace

bool operator==(const TestRow& a, const TestRow& b) {
    return a.exercise == b.exercise && a.level == b.level && a.questionCount == b.questionCount &&
           a.coefficient == b.coefficient;
}

bool operator==(const TestPlan& a, const TestPlan& b) {
    return a.rows == b.rows;
}

std::string signedDecimal(int value) {
    const long long v = value;
    // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    return std::string(v < 0 ? "-" : " ").append(std::to_string(v < 0 ? -v : v));
}

std::string masFileName(std::string_view name) {
    std::string kept;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) kept += c;
    kept.resize(std::min(kept.size(), kept.find_first_of(".\\/")));
    return kept.empty() ? "" : kept + ".MAS";
}

std::vector<uint8_t> testFileBytes(const TestPlan& plan) {
    std::string text = std::string(kTestFileHeader) + "\r\n";
    for (const TestRow& row : plan.rows) appendRow(text, row);
    return std::vector<uint8_t>(text.begin(), text.end());
}

TestPlan clampToEditorRanges(TestPlan plan) {
    for (TestRow& row : plan.rows) {
        if (row.exercise < 0 || row.exercise > kLastExercise) row.exercise = 0;
        row.level = clampTo(row.level, kMinLevel, kMaxLevel);
        row.questionCount = clampTo(row.questionCount, kMinQuestionCount, kMaxQuestionCount);
        row.coefficient = clampTo(row.coefficient, kMinCoefficient, kMaxCoefficient);
    }
    return plan;
}

TestFileReading readTestFileBytes(const std::vector<uint8_t>& bytes) {
    TestFileReading reading;
    ItemReader reader(bytes);
    if (reader.textItem() != kTestFileHeader) return reading;
    TestPlan& plan = reading.plan;
    int n = 0;
    for (; n < kNumbersInFile; ++n) {
        const auto value = reader.numberItem();
        if (!value) break;
        TestRow& row = plan.rows[n / 4];
        int16_t* fields[4] = {&row.exercise, &row.level, &row.questionCount, &row.coefficient};
        *fields[n % 4] = *value;
    }
    reading.whole = n == kNumbersInFile && reader.atEnd();
    plan = clampToEditorRanges(plan);
    return reading;
}

TestPlan parseTestFile(const std::vector<uint8_t>& bytes) {
    return readTestFileBytes(bytes).plan;
}

TestPlan readTestFile(const Context& ctx, std::string_view name) {
    const auto path = findFile(ctx.options, name);
    if (!path) return TestPlan{};
    const auto bytes = readWholeFile(*path);
    return bytes ? parseTestFile(*bytes) : TestPlan{};
}

bool writeTestFile(const Context& ctx, std::string_view name, const TestPlan& plan) {
    return writeWholeFile(ctx, name, testFileBytes(plan));
}

std::string backupFileName(std::string_view name) {
    return std::string(name.substr(0, name.find('.'))) + ".BAK";
}

TestFileSave saveTestFile(const Context& ctx, std::string_view name, const TestPlan& plan, bool mayKeepBackup) {
    TestFileSave save;
    const auto path = findFile(ctx.options, name);
    if (mayKeepBackup && path) {
        // No backup of a file that stays as it is: the file and its folder must take the new
        // plan first.
        if (!replaceProblem(*path).empty()) return save;
        const auto bytes = readWholeFile(*path);
        if (!bytes) return save;  // what it holds cannot be told, so it is not replaced
        if (!readTestFileBytes(*bytes).whole) {
            if (!writeWholeFile(ctx, backupFileName(name), *bytes, permissionBits(*path).value_or(0600))) return save;
            save.backupKept = true;
        }
    }
    save.written = writeTestFile(ctx, name, plan);
    return save;
}
