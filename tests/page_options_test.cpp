// What the browser's page address asks of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>

#include "teacher/plan_file.h"
#include "web/page_keys.h"
#include "web/page_options.h"

namespace {

// "é" is two bytes in UTF-8, so std::string's count-and-character constructor cannot repeat it.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Stands in for the page's address: a name that the map lacks is answered with an empty string, so
// a missing parameter and an empty one look the same to pageOptions. The map is taken by value
// because its operator[] needs one that can be changed.
PageOptions optionsOf(std::map<std::string, std::string> address, const std::string& language = "en-US") {
    return pageOptions([&](const char* name) { return address.count(name) ? address[name] : std::string(); },
                       language);
}

// An empty lang means that the address names no language; browser is the browser's own language
// tag.
struct LanguageCase {
    std::string lang, browser;
    Language language;
};

class PageLanguageTest : public testing::TestWithParam<LanguageCase> {};

// Each case goes both through pageOptions and straight to pageLanguage, so the two cannot come to
// differ unnoticed.
TEST_P(PageLanguageTest, ChosenByTheAddressElseByTheBrowser) {
    const LanguageCase& c = GetParam();
    std::map<std::string, std::string> address;
    if (!c.lang.empty()) address["lang"] = c.lang;
    EXPECT_EQ(optionsOf(address, c.browser).language, c.language);
    EXPECT_EQ(pageLanguage(c.lang, c.browser), c.language);
}

// Capitals do not matter, and only the part before the hyphen decides: "DE-at" is German and
// "es-419" Spanish. An unknown lang such as "xx" falls back to the browser's language, and English
// is left when neither is known.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageLanguageTest,
    testing::Values(LanguageCase{"fr", "en-US", Language::French}, LanguageCase{"en", "fr-FR", Language::English},
                    LanguageCase{"EN", "fr", Language::English}, LanguageCase{"", "fr-CA", Language::French},
                    LanguageCase{"", "fr", Language::French}, LanguageCase{"", "de-DE", Language::German},
                    LanguageCase{"", "DE-at", Language::German}, LanguageCase{"de", "en-GB", Language::German},
                    LanguageCase{"DE", "fr-FR", Language::German}, LanguageCase{"fr", "de-CH", Language::French},
                    LanguageCase{"", "es-ES", Language::Spanish}, LanguageCase{"", "es-419", Language::Spanish},
                    LanguageCase{"", "it-IT", Language::Italian}, LanguageCase{"", "nl-BE", Language::Dutch},
                    LanguageCase{"", "NL", Language::Dutch}, LanguageCase{"es", "nl-NL", Language::Spanish},
                    LanguageCase{"IT", "de-DE", Language::Italian}, LanguageCase{"nl", "", Language::Dutch},
                    LanguageCase{"", "pt-BR", Language::English}, LanguageCase{"", "", Language::English},
                    LanguageCase{"xx", "fr-BE", Language::French}, LanguageCase{"xx", "de-BE", Language::German}));

// The link is the plan's rows written one after another, four numbers to a row: these twelve
// numbers fill rows 0 to 2, and row 3 stays an empty TestRow.
TEST(PageOptions, APlanLinkGivesTheFileItsEditorReads) {
    const PageOptions o = optionsOf({{"plan", "2.3.4.1.0.1.1.3.7.10.-2.2"}});
    EXPECT_EQ(o.testName, kLinkedPlanName);
    const TestPlan plan = parseTestFile(o.givenPlan);
    EXPECT_EQ(plan.rows[0], (TestRow{2, 3, 4, 1}));
    EXPECT_EQ(plan.rows[1], (TestRow{0, 1, 1, 3}));
    EXPECT_EQ(plan.rows[2], (TestRow{7, 10, -2, 2}));
    EXPECT_EQ(plan.rows[3], TestRow{});
    // A test name in the address wins over the name kept for linked plans.
    EXPECT_EQ(optionsOf({{"plan", "1.2.3.4"}, {"test", "maths"}}).testName, "maths");
}

TEST(PageOptions, ABadPlanLinkKeepsWhatCameBeforeTheFault) {
    EXPECT_TRUE(planFromLink("").empty());
    EXPECT_TRUE(planFromLink("x.1").empty());
    EXPECT_TRUE(planFromLink("1234567.1").empty());
    // The empty field between the two dots ends the reading, so the 9 is dropped. The row keeps 5
    // and 4, and its two missing numbers read as 1 and 3.
    EXPECT_EQ(parseTestFile(planFromLink("5.4..9")).rows[0], (TestRow{5, 4, 1, 3}));
    // Numbers beyond the 36 are not read, out-of-range values are held to the editor's ranges.
    std::string many;
    // A hundred numbers, of which the first 36 fill the nine rows.
    for (int i = 0; i < 100; ++i) many += "9.";
    const std::vector<uint8_t> bytes = planFromLink(many);
    // A hundred digits with a separator each would already take 200 bytes, so a smaller file shows
    // that the rest was not copied into it.
    EXPECT_LT(bytes.size(), 200u);
    // In the last row, 9 9 9 9 becomes 0 9 9 3: 9 is no exercise, so the first turns to 0, the two
    // in the middle are within their ranges, and the last is held to 3.
    EXPECT_EQ(parseTestFile(bytes).rows[8], (TestRow{0, 9, 9, 3}));
}

TEST(PageOptions, APlanLinkReadsItsNumbersAsTheFileDoes) {
    // A number of the file is a 16-bit whole number, -32768 to 32767, leading zeros allowed; a
    // value that the editor cannot make is held to its range (questions -9..99, a row whose
    // exercise is outside 0..7 empty).
    EXPECT_EQ(parseTestFile(planFromLink("1.2.-32768.1")).rows[0], (TestRow{1, 2, -9, 1}));
    // Both ends of the 16-bit range are read as numbers and then held: -32768 is no exercise and
    // gives 0, and 32767 questions become 99. The fifth number starts row 1, whose missing numbers
    // read as 1, 1 and 3.
    const TestPlan plan = parseTestFile(planFromLink("-32768.4.32767.2.3"));
    EXPECT_EQ(plan.rows[0], (TestRow{0, 4, 99, 2}));
    EXPECT_EQ(plan.rows[1], (TestRow{3, 1, 1, 3}));
    // The limit is on the value, not on the count of digits: ten digits with leading zeros are
    // still 7.
    EXPECT_EQ(parseTestFile(planFromLink("0000000007.03.-0005.2")).rows[0], (TestRow{7, 3, -5, 2}));
    // A number beyond 16 bits ends the link; what came before it is kept.
    EXPECT_EQ(parseTestFile(planFromLink("1.2.-32769.1")).rows[0], (TestRow{1, 2, 1, 3}));
    // 32768 is the first number of the second row, so the first row is whole and the second stays
    // empty; the ones after it are not read either.
    const TestPlan cut = parseTestFile(planFromLink("3.4.5.2.32768.1.1.1"));
    EXPECT_EQ(cut.rows[0], (TestRow{3, 4, 5, 2}));
    EXPECT_EQ(cut.rows[1], TestRow{});
}

// A seed that is missing or not wholly a finite number comes out as NaN. NaN is unequal even to
// itself, so it has to be tested with isnan.
TEST(PageOptions, SeedAndTestName) {
    EXPECT_EQ(optionsOf({{"seed", "42"}}).seed, 42.0);
    EXPECT_TRUE(std::isnan(optionsOf({{"seed", "4x"}}).seed));
    EXPECT_TRUE(std::isnan(optionsOf({{"seed", "inf"}}).seed));
    EXPECT_TRUE(std::isnan(optionsOf({}).seed));
    EXPECT_EQ(optionsOf({{"test", "T1"}}).testName, "T1");
    EXPECT_EQ(optionsOf({}).testName, "");
}

// The plan's file is named as the program names a test from its command line: leading blanks
// skipped, the letters a to z in capitals (others kept as they are), cut before a blank, a
// dot, a backslash or a slash, ".MAS" appended; a plan link without a name opens "PLAN".
struct PlanNameCase {
    // An empty planFile means that the address gives no plan to name, and resultsFile is then
    // empty too.
    std::string test, plan;
    std::string planFile, resultsFile;
};

void PrintTo(const PlanNameCase& c, std::ostream* os) {
    *os << "test=" << c.test << " plan=" << c.plan;
}

class PagePlanName : public testing::TestWithParam<PlanNameCase> {};

// The name takes the page's path: planFileNameOf makes it from the address, then downloadName
// gives it back for the plan (false) or with .CSV for the results (true).
TEST_P(PagePlanName, TheAddressNamesThePlansFileAndItsResultsAsTheProgramDoes) {
    const PlanNameCase& c = GetParam();
    const std::string planFile = planFileNameOf(c.test, c.plan);
    EXPECT_EQ(planFile, c.planFile);
    EXPECT_EQ(downloadName(planFile, false).name, c.planFile);
    EXPECT_EQ(downloadName(planFile, true).name, c.resultsFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagePlanName,
                         testing::Values(PlanNameCase{"dictée", "", "DICTéE.MAS", "DICTéE.CSV"},
                                         PlanNameCase{"été", "", "éTé.MAS", "éTé.CSV"},
                                         PlanNameCase{"straße", "", "STRAßE.MAS", "STRAßE.CSV"},
                                         PlanNameCase{"  maths test", "", "MATHS.MAS", "MATHS.CSV"},
                                         PlanNameCase{"t1.mas", "", "T1.MAS", "T1.CSV"},
                                         PlanNameCase{"a\\b", "", "A.MAS", "A.CSV"},
                                         PlanNameCase{"../up", "", "", ""},
                                         PlanNameCase{"", "1.2.3.1", "PLAN.MAS", "PLAN.CSV"},
                                         PlanNameCase{"   ", "1.2.3.1", "PLAN.MAS", "PLAN.CSV"},
                                         PlanNameCase{"quiz", "1.2.3.1", "QUIZ.MAS", "QUIZ.CSV"},
                                         PlanNameCase{"", "x", "", ""}, PlanNameCase{"", "", "", ""}));

// planFileNameOf does not shorten a long name; downloadName is what refuses it, with tooLong set
// and an empty name.
TEST(PagePlanName, ANameTooLongForAFileIsToldApart) {
    // 255 bytes is the longest file name the usual file systems hold.
    const std::string longest = planFileNameOf(std::string(251, 'a'), "");
    // 251 letters and the four of ".MAS" make exactly 255, the longest name still accepted.
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_FALSE(downloadName(longest, false).tooLong);
    EXPECT_EQ(downloadName(longest, true).name, std::string(251, 'A') + ".CSV");
    // The limit counts bytes, not letters: 126 times "é" is 252 bytes, and 256 with the ending.
    for (const std::string& name : {std::string(252, 'a'), std::string(3000, 'x'), repeated("é", 126)}) {
        const std::string planFile = planFileNameOf(name, "");
        EXPECT_FALSE(planFile.empty());
        EXPECT_TRUE(downloadName(planFile, false).tooLong) << planFile.size();
        EXPECT_TRUE(downloadName(planFile, true).tooLong) << planFile.size();
        EXPECT_EQ(downloadName(planFile, false).name, "");
    }
    // An empty name without tooLong means that there is no plan, which tells it apart from a name
    // that was refused for its length.
    EXPECT_FALSE(downloadName("", false).tooLong);
    EXPECT_EQ(downloadName("", true).name, "");
}

// A plan's link carries its file's numbers, and the test's name comes back from the file's.
struct LinkCase {
    // The name becomes part of the test's own name in gtest, so it may hold only letters, digits
    // and underscores.
    const char* name;
    std::string file;
    std::string link;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanLinkTest : public testing::TestWithParam<LinkCase> {};

// The file's text goes in as raw bytes, since it may hold bytes that are not valid UTF-8, such as
// 0xA0.
TEST_P(PlanLinkTest, HoldsTheFilesNumbersJoinedByDots) {
    const LinkCase& c = GetParam();
    EXPECT_EQ(planLinkValue(std::vector<uint8_t>(c.file.begin(), c.file.end())), c.link);
}

// Whatever is not a whole number is left out altogether, so the numbers after it move up: in "1 x
// 2 3.5 -4 - 6" the x, the 3.5 and the lone minus go, leaving 1.2.-4.6. The literal with \xA0 is
// split because the digit 2 after it would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanLinkTest,
    testing::Values(LinkCase{"AsSaved", "KVX\r\n2 3 4 1\r\n0 1 1 3\r\n7 10 -2 2\r\n", "2.3.4.1.0.1.1.3.7.10.-2.2"},
                    LinkCase{"CommasAndBlanksBefore", "  KVX\r\n2,3,4,1, 0,1,1,3", "2.3.4.1.0.1.1.3"},
                    LinkCase{"NoMarker", "5 5 5 2", "5.5.5.2"}, LinkCase{"MarkerAgainstANumber", "KVX12 3", "12.3"},
                    LinkCase{"NotNumbersLeftOut", "KVX\r\n1 x 2 3.5 -4 - 6\r\n", "1.2.-4.6"},
                    LinkCase{"NoBreakSpaceSeparates",
                             "KVX 1\xA0"
                             "2\v3\f4",
                             "1.2.3.4"},
                    LinkCase{"Empty", "", ""}, LinkCase{"OnlyTheMarker", "KVX", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Forty numbers go in and the link must stop after the 36th, the same limit that planFromLink
// keeps.
TEST(PlanLink, HoldsThirtySixNumbersAtMost) {
    std::string file = "KVX\r\n", link;
    for (int i = 1; i <= 40; ++i) {
        file += std::to_string(i) + " ";
        if (i <= 36) link += (i > 1 ? "." : "") + std::to_string(i);
    }
    EXPECT_EQ(planLinkValue(std::vector<uint8_t>(file.begin(), file.end())), link);
}

TEST(PlanLink, ALinksPlanReadsBackAsTheFilesRows) {
    const std::string file = "KVX\r\n2 3 4 1\r\n0 1 1 3\r\n7 10 -2 2\r\n";
    // The plans are compared after parsing, so the file rebuilt from the link need not match the
    // first byte for byte.
    const TestPlan plan = parseTestFile(planFromLink(planLinkValue(std::vector<uint8_t>(file.begin(), file.end()))));
    EXPECT_EQ(plan, parseTestFile(std::vector<uint8_t>(file.begin(), file.end())));
}

// Only the last ending comes off, and a name without one is kept whole. The last check goes the
// full way round: planFileNameOf gives QUIZ.MAS again from the name taken out of it.
TEST(PlanLink, TheTestsNameIsThePlanFilesWithoutItsEnding) {
    EXPECT_EQ(testNameOfFile("T1.MAS"), "T1");
    EXPECT_EQ(testNameOfFile("DICTéE.MAS"), "DICTéE");
    EXPECT_EQ(testNameOfFile("PLAN"), "PLAN");
    EXPECT_EQ(testNameOfFile("A.MAS.MAS"), "A.MAS");
    EXPECT_EQ(testNameOfFile(""), "");
    EXPECT_EQ(planFileNameOf(testNameOfFile("QUIZ.MAS"), ""), "QUIZ.MAS");
}

// The browser's keys (KeyboardEvent.code) as the PC's: the keypad's digits and period type text
// while Num Lock is on, and are the keypad's own keys while it is off.
struct CodeCase {
    // The code names the key's place on the keyboard, not the letter it types, so Num Lock has to
    // be given beside it.
    const char* code;
    bool numLock;
    frontend::PcKey key;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.code << (c.numLock ? " with Num Lock" : "");
}

class BrowserKeyTest : public testing::TestWithParam<CodeCase> {};

TEST_P(BrowserKeyTest, IsThePcsKey) {
    EXPECT_EQ(pcKeyOfCode(GetParam().code, GetParam().numLock), GetParam().key);
}

using frontend::PcKey;
// Codes must match whole and in their exact case: "enter", "F0", "F11" and "Numpad10" all give
// Other. So do keys that type text, among them Numpad7 and the keypad's period while Num Lock is
// on; the keypad's Enter stays its own key even then. The casts pin keys by number: F5 is 24 and
// F10 is 29, as far apart as the keys themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserKeyTest,
    testing::Values(CodeCase{"Enter", false, PcKey::Enter}, CodeCase{"Backspace", true, PcKey::Backspace},
                    CodeCase{"Tab", false, PcKey::Tab}, CodeCase{"Escape", false, PcKey::Escape},
                    CodeCase{"ArrowUp", false, PcKey::Up}, CodeCase{"ArrowDown", false, PcKey::Down},
                    CodeCase{"ArrowLeft", false, PcKey::Left}, CodeCase{"ArrowRight", true, PcKey::Right},
                    CodeCase{"Home", false, PcKey::Home}, CodeCase{"End", false, PcKey::End},
                    CodeCase{"PageUp", false, PcKey::PageUp}, CodeCase{"PageDown", false, PcKey::PageDown},
                    CodeCase{"Insert", false, PcKey::Insert}, CodeCase{"Delete", false, PcKey::Delete},
                    CodeCase{"F1", false, PcKey::F1}, CodeCase{"F5", false, static_cast<PcKey>(24)},
                    CodeCase{"F10", true, static_cast<PcKey>(29)}, CodeCase{"F11", false, PcKey::Other},
                    CodeCase{"F0", false, PcKey::Other}, CodeCase{"Numpad0", false, PcKey::Keypad0},
                    CodeCase{"Numpad7", false, static_cast<PcKey>(47)}, CodeCase{"Numpad7", true, PcKey::Other},
                    CodeCase{"NumpadDecimal", false, PcKey::KeypadPeriod},
                    CodeCase{"NumpadDecimal", true, PcKey::Other}, CodeCase{"NumpadEnter", true, PcKey::KeypadEnter},
                    CodeCase{"Numpad10", false, PcKey::Other}, CodeCase{"KeyA", false, PcKey::Other},
                    CodeCase{"Digit1", false, PcKey::Other}, CodeCase{"", false, PcKey::Other},
                    CodeCase{"enter", false, PcKey::Other}));

}  // namespace
