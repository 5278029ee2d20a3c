/*
 * Checks that a nine-row TestPlan survives the trip to file bytes and back, and that damaged or
 * hand-edited text still gives a usable plan. The helpers turn text into bytes and build expected
 * plans from the defaults, so a case names just the rows that differ. Parameterised tests then
 * compare exact row lines, loosely formatted input, input that goes wrong part way, and the flag
 * that tells whether the header and all 36 numbers were there with nothing else. The remaining
 * tests write to a real directory, and check how a typed name becomes a file name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "scene.h"
#include "teacher/plan_file.h"
#include "teacher_support.h"

namespace {

std::string bytesText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Goes by the length of the view, so a zero byte in the middle, as in the "binary" case below, is
// copied like the others.
std::vector<uint8_t> textBytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The first three fields take 14 characters each, with a blank in the place of the sign. The last
// has one digit, one blank and the line end, so the line is 3 * 14 + 5 = 47 bytes.
const std::string kDefaultRowLine = " 0" + std::string(12, ' ') + " 1" + std::string(12, ' ') + " 1" +
                                    std::string(12, ' ') + " 3 \r\n";

// rowNumber must be 1 to 9, because it is turned into an index from 0 without a check. The other
// rows keep their defaults.
TestPlan planWith(int rowNumber, TestRow row) {
    TestPlan plan;
    plan.rows[static_cast<size_t>(rowNumber - 1)] = row;
    return plan;
}

TEST(TestFile, DefaultPlanIsTheHeaderAndNineIdenticalRowLines) {
    std::string expected = "KVX\r\n";
    for (int i = 0; i < 9; ++i) expected += kDefaultRowLine;
    const std::string written = bytesText(testFileBytes(TestPlan{}));
    // 5 header bytes and 9 * 47 bytes of rows.
    EXPECT_EQ(written.size(), 428u);
    EXPECT_EQ(written, expected);
}

struct RowLineCase {
    TestRow row;
    std::string line;
};

class RowLineTest : public testing::TestWithParam<RowLineCase> {};

TEST_P(RowLineTest, FieldsAreFourteenCharactersWide) {
    const auto& c = GetParam();
    const std::string written = bytesText(testFileBytes(planWith(4, c.row)));
    // Row 4 comes after the header and three default lines, at 5 + 3 * 47 = 146. The size check
    // below shows that the eight other lines kept their length.
    EXPECT_EQ(written.substr(5 + 3 * 47, c.line.size()), c.line);
    EXPECT_EQ(written.size(), 5 + 8 * 47 + c.line.size());
}

// A second digit takes one of the filling blanks, so " 10" is followed by 11 of them. A minus sign
// stands where the leading blank would be, so "-5" is still followed by 12.
INSTANTIATE_TEST_SUITE_P(Rows, RowLineTest,
                         testing::Values(
                             // exercise 7, level 3, 10 questions, coefficient 2: the 47 bytes of a row line
                             RowLineCase{{7, 3, 10, 2},
                                         " 7" + std::string(12, ' ') + " 3" + std::string(12, ' ') + " 10" +
                                             std::string(11, ' ') + " 2 \r\n"},
                             RowLineCase{{1, 10, -5, 1},
                                         " 1" + std::string(12, ' ') + " 10" + std::string(11, ' ') + "-5" +
                                             std::string(12, ' ') + " 1 \r\n"},
                             RowLineCase{{0, 1, 99, 3},
                                         " 0" + std::string(12, ' ') + " 1" + std::string(12, ' ') + " 99" +
                                             std::string(11, ' ') + " 3 \r\n"}));

// What the program writes and several hand-made forms of the same plan read alike.
class LooseReadingTest : public testing::TestWithParam<std::string> {};

// The seven rows not set here stay at 0 1 1 3. The two set ones bring in a two-digit and a
// negative number, so that each form has to carry both.
TestPlan looseExamplePlan() {
    TestPlan plan;
    plan.rows[0] = {7, 3, 10, 2};
    plan.rows[1] = {2, 1, -5, 1};
    return plan;
}

// The separator also follows the last number, while lineEnd is used after the header alone. With
// "," the numbers form one long line: 7,3,10,2,2,1,-5,1,0,1,1,3, and so on.
std::string numbersJoinedBy(const std::string& separator, const std::string& lineEnd) {
    std::string text = "KVX" + lineEnd;
    const TestPlan plan = looseExamplePlan();
    for (const TestRow& r : plan.rows)
        for (int v : {r.exercise, r.level, r.questionCount, r.coefficient}) text += std::to_string(v) + separator;
    return text;
}

TEST_P(LooseReadingTest, ReadsTheSamePlan) {
    EXPECT_EQ(parseTestFile(textBytes(GetParam())), looseExamplePlan());
}

// The last form ends after two rows and still matches, because the rows it leaves out stay at
// their defaults. Its comma ends the header, so 7 is already the first number.
INSTANTIATE_TEST_SUITE_P(Forms, LooseReadingTest,
                         testing::Values(bytesText(testFileBytes(looseExamplePlan())),
                                         numbersJoinedBy("\r\n", "\r\n"), numbersJoinedBy(",", "\r\n"),
                                         numbersJoinedBy(" , ", "\n"), numbersJoinedBy("\n", "\n"),
                                         numbersJoinedBy("\t", "\r\n"),
                                         // leading blanks, numbers after the header on its line, a short file
                                         std::string("  KVX,7,3,10,2\r\n2 1 -5 +1\r\n")));

struct MalformedCase {
    const char* name;
    std::string text;
    TestPlan expected;
};

class MalformedTest : public testing::TestWithParam<MalformedCase> {};

// Reading stops at the first bad item and does not skip it: "7 3 ten 2" keeps 7 and 3, leaves the
// defaults 1 and 3 in the rest of the row, and never gets to the row 5 4 2 1.
TEST_P(MalformedTest, ReadsUpToTheLastGoodNumber) {
    EXPECT_EQ(parseTestFile(textBytes(GetParam().text)), GetParam().expected) << GetParam().name;
}

// Row numbers count from 1, as in planWith. If a number is given twice, the later row stands.
TestPlan rows(std::initializer_list<std::pair<int, TestRow>> set) {
    TestPlan plan;
    for (const auto& [n, r] : set) plan.rows[static_cast<size_t>(n - 1)] = r;
    return plan;
}

// Two kinds of wrong number are told apart. One outside 16 bits, such as 40000, ends the reading.
// One that fits but is out of range is corrected and reading goes on: 2 11 100 4 becomes 2 10 99
// 3, and exercise 8 becomes 0 while the rest of its row is kept. "KVX 1" is not taken as the
// header, so nothing after it counts. The binary text is given with its length, since its zero
// byte would otherwise end it.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    testing::Values(
        MalformedCase{"empty", "", TestPlan{}},
        MalformedCase{"lower-case header", "kvx\r\n 7 3 10 2\r\n", TestPlan{}},
        MalformedCase{"header with more on its line", "KVX 1\r\n 7 3 10 2\r\n", TestPlan{}},
        MalformedCase{"header only", "KVX\r\n", TestPlan{}},
        MalformedCase{"ends in row 2", "KVX\r\n7 3 10 2\r\n5 4", rows({{1, {7, 3, 10, 2}}, {2, {5, 4, 1, 3}}})},
        MalformedCase{"a word", "KVX\r\n7 3 ten 2\r\n5 4 2 1", rows({{1, {7, 3, 1, 3}}})},
        MalformedCase{"a fraction", "KVX\r\n6 2 1.5 2", rows({{1, {6, 2, 1, 3}}})},
        MalformedCase{"beyond 16 bits", "KVX\r\n6 2 40000 2", rows({{1, {6, 2, 1, 3}}})},
        MalformedCase{"below 16 bits", "KVX\r\n6 2 -32769 2", rows({{1, {6, 2, 1, 3}}})},
        MalformedCase{"a lone sign", "KVX\r\n6 - 2 2", rows({{1, {6, 1, 1, 3}}})},
        MalformedCase{"binary", std::string("KVX\r\n4\0\xff\x01 2", 10), rows({{1, {0, 1, 1, 3}}})},
        MalformedCase{"exercise out of range empties its row", "KVX\r\n8 2 5 2\r\n-1 3 4 1\r\n32767 10 99 3",
                      rows({{1, {0, 2, 5, 2}}, {2, {0, 3, 4, 1}}, {3, {0, 10, 99, 3}}})},
        MalformedCase{"values held to the editor's ranges", "KVX\r\n1 0 -10 0\r\n2 11 100 4\r\n3 -32768 32767 -7",
                      rows({{1, {1, 1, -9, 1}}, {2, {2, 10, 99, 3}}, {3, {3, 1, 99, 1}}})},
        MalformedCase{"more than 36 numbers", bytesText(testFileBytes(rows({{9, {7, 10, 20, 1}}}))) + " 5 5 5 5\r\n",
                      rows({{9, {7, 10, 20, 1}}})}),
    [](const testing::TestParamInfo<MalformedCase>& info) {
        // GoogleTest wants only letters, digits and underscores here, so "a lone sign" becomes
        // a_lone_sign. Two cases must not end up with the same name.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Runs over the same cases, since an instantiation covers the tests of its suite that come after
// it too. The case with more than 36 numbers gives the complete plan, yet is not whole because of
// the four extra fives.
TEST_P(MalformedTest, IsNotReadWhole) {
    EXPECT_FALSE(readTestFileBytes(textBytes(GetParam().text)).whole) << GetParam().name;
}

// The numbers of looseExamplePlan's 36 items, each as the given function writes it.
std::string itemsOf(const std::string& header, std::string (*number)(int), const std::string& separator) {
    // A separator follows the last item too; the 35-number case relies on this when it cuts two
    // characters off the end.
    std::string text = header + "\r\n";
    for (const TestRow& r : looseExamplePlan().rows)
        for (int v : {r.exercise, r.level, r.questionCount, r.coefficient}) text += number(v) + separator;
    return text;
}

std::string plainNumber(int v) {
    return std::to_string(v);
}

// "0000007", "-0005", "+0003" (a sign before the zeros).
std::string zeroPaddedNumber(int v) {
    // The sign is taken off first, so that the padding counts digits alone: -5 gives "-0000005", 3
    // gives "+0000003" and 10 gives "0000010". A number of more than 7 digits would make the
    // unsigned subtraction below wrap.
    const std::string digits = std::to_string(v < 0 ? -v : v);
    // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    return (v < 0 ? "-" : v % 2 ? "+" : "") + std::string(7 - digits.size(), '0') + digits;
#pragma GCC diagnostic pop
}

// An empty item ended by a comma, read as 0, where the plan holds a 0.
std::string emptyForZero(int v) {
    // Needs a comma as separator: a default row becomes ",1,1,3,". Between blanks the item would
    // vanish and the later numbers would each move up a place.
    return v == 0 ? "" : std::to_string(v);
}

struct WholeCase {
    // Used unchanged as the test name, so letters, digits and underscores only.
    const char* name;
    std::string text;
    TestPlan plan;
    bool whole;  // the header and 36 numbers, nothing else
};

class WholeReadingTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeReadingTest, ReadsThePlanAndTellsWhetherWhole) {
    const TestFileReading reading = readTestFileBytes(textBytes(GetParam().text));
    EXPECT_EQ(reading.plan, GetParam().plan) << GetParam().name;
    EXPECT_EQ(reading.whole, GetParam().whole) << GetParam().name;
    // Both ways of reading must agree on the plan, whole or not.
    EXPECT_EQ(parseTestFile(textBytes(GetParam().text)), GetParam().plan) << GetParam().name;
}

// In "7, ,3" the item between the commas reads as 0, and level 0 is raised to 1. The 35-number
// text loses its final "3 ", but 3 is also the default coefficient, so the plan is the same and
// just the flag shows the loss. Blanks and a 0x1A byte after the plan do not count as extra
// content.
INSTANTIATE_TEST_SUITE_P(
    Files, WholeReadingTest,
    testing::Values(
        WholeCase{"own_bytes", bytesText(testFileBytes(looseExamplePlan())), looseExamplePlan(), true},
        WholeCase{"header_then_blanks", itemsOf("KVX   ", plainNumber, " "), looseExamplePlan(), true},
        WholeCase{"header_then_a_tab", itemsOf("KVX\t", plainNumber, "\r\n"), looseExamplePlan(), true},
        WholeCase{"blanks_around_the_header", itemsOf(" \tKVX \t ", plainNumber, ","), looseExamplePlan(), true},
        WholeCase{"leading_zeros", itemsOf("KVX", zeroPaddedNumber, " "), looseExamplePlan(), true},
        WholeCase{"empty_items_between_commas", itemsOf("KVX", emptyForZero, ","), looseExamplePlan(), true},
        WholeCase{"empty_item_after_blanks", "KVX\r\n7, ,3\r\n", rows({{1, {7, 1, 3, 3}}}), false},
        WholeCase{"blanks_and_an_end_mark_after_the_plan",
                  bytesText(testFileBytes(looseExamplePlan())) + " \t\r\n\x1a", looseExamplePlan(), true},
        WholeCase{"header_with_a_word_after_it", itemsOf("KVX X", plainNumber, " "), TestPlan{}, false},
        WholeCase{"35_numbers",
                  itemsOf("KVX", plainNumber, " ").substr(0, itemsOf("KVX", plainNumber, " ").size() - 2),
                  looseExamplePlan(), false}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// Both bounds are included and lie within the permitted ranges, so reading has nothing to correct
// and the plan must come back equal.
TestPlan randomPlan(std::mt19937& random) {
    auto in = [&](int low, int high) {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(low, high)(random));
    };
    TestPlan plan;
    for (TestRow& r : plan.rows)
        r = {in(0, kLastExercise), in(kMinLevel, kMaxLevel), in(kMinQuestionCount, kMaxQuestionCount),
             in(kMinCoefficient, kMaxCoefficient)};
    return plan;
}

TEST(TestFile, RandomPlansSurviveTheFileUnchanged) {
    TempDir dir;
    Scene scene("", dir.path());
    // The fixed seed makes a failing plan come up again on the next run.
    std::mt19937 random(20240611);
    for (int i = 0; i < 50; ++i) {
        const TestPlan plan = randomPlan(random);
        // The name stays the same, so from the second pass on an existing file is replaced.
        ASSERT_TRUE(writeTestFile(*scene.ctx, "R.MAS", plan));
        ASSERT_EQ(readTestFile(*scene.ctx, "R.MAS"), plan) << bytesText(testFileBytes(plan));
    }
    // Only the file itself is left: the temporary file was renamed over it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "R.MAS");
        ++entries;
    }
    // The loop alone would also pass on an empty directory.
    EXPECT_EQ(entries, 1);
}

TEST(TestFile, ReadFindsTheFileWithoutRegardToCase) {
    TempDir dir;
    Scene scene("", dir.path());
    const TestPlan plan = rows({{3, {5, 6, 7, 1}}});
    writeFileText(dir.file("test1.mas"), bytesText(testFileBytes(plan)));
    EXPECT_EQ(readTestFile(*scene.ctx, "TEST1.MAS"), plan);
    // A file that is not there gives the default plan.
    EXPECT_EQ(readTestFile(*scene.ctx, "OTHER.MAS"), TestPlan{});
}

TEST(TestFile, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    Scene scene("", dir.path());
    const std::string old = "KVX\r\n1 2 3 1\r\n";
    writeFileText(dir.file("T.MAS"), old);
    // A read-only file is not replaced.
    std::filesystem::permissions(dir.file("T.MAS"), std::filesystem::perms::owner_read);
    // The permissions call replaces all the bits, leaving the owner the right to read, so the old
    // text can still be compared below.
    EXPECT_FALSE(writeTestFile(*scene.ctx, "T.MAS", TestPlan{}));
    EXPECT_EQ(readFileText(dir.file("T.MAS")), old);
    // A name that would lead out of the directory is refused.
    EXPECT_FALSE(writeTestFile(*scene.ctx, "../T.MAS", TestPlan{}));
    // This directory was never created, so the name is acceptable and the write fails because of
    // the place.
    scene.ctx->options.directory = dir.file("missing");
    EXPECT_FALSE(writeTestFile(*scene.ctx, "T.MAS", TestPlan{}));
}

struct NameCase {
    const char* given;
    const char* name;
};

class MasNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(MasNameTest, CutsBeforeDotBackslashAndSlash) {
    EXPECT_EQ(masFileName(GetParam().given), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, MasNameTest,
                         testing::Values(NameCase{"TEST1", "TEST1.MAS"}, NameCase{"EX.TXT", "EX.MAS"},
                                         NameCase{"C:\\DIR\\T.MAS", "C:.MAS"}, NameCase{"a/b.c", "a.MAS"},
                                         NameCase{"../up", ""}, NameCase{"", ""}, NameCase{".hid", ""},
                                         NameCase{"\x1b\t", ""}, NameCase{"a\x01\x1f\x7f b", "a b.MAS"}));

}  // namespace
