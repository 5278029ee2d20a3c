// What the browser's page address asks of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "teacher/plan_file.h"
#include "web/page_options.h"

namespace {

// Checks how the parameters of a page address and the browser's language turn into program
// options. Each test builds the address as a map and hands it to pageOptions through a lookup
// function, so no browser is needed. Plan links go one step further: the bytes they produce are
// read back with parseTestFile and compared row by row.
PageOptions optionsOf(std::map<std::string, std::string> address, const std::string& language = "en-US") {
    // A missing name reads as an empty string, just like a parameter given without a value. The
    // map is a non-const copy because operator[] can't be used on a const one.
    return pageOptions([&](const char* name) { return address.count(name) ? address[name] : std::string(); }, language);
}

struct LanguageCase {
    std::string lang, browser;
    Language language;
};

class PageLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(PageLanguageTest, ChosenByTheAddressElseByTheBrowser) {
    const LanguageCase& c = GetParam();
    std::map<std::string, std::string> address;
    if (!c.lang.empty()) address["lang"] = c.lang;
    EXPECT_EQ(optionsOf(address, c.browser).language, c.language);
}

// Case doesn't matter and a region such as -CA is ignored. An unknown lang such as xx falls back
// to the browser's language, and an unsupported browser language gives English.
INSTANTIATE_TEST_SUITE_P(Cases, PageLanguageTest,
                         testing::Values(LanguageCase{"fr", "en-US", Language::French},
                                         LanguageCase{"en", "fr-FR", Language::English},
                                         LanguageCase{"EN", "fr", Language::English},
                                         LanguageCase{"", "fr-CA", Language::French},
                                         LanguageCase{"", "fr", Language::French},
                                         LanguageCase{"", "de-DE", Language::German},
                                         LanguageCase{"", "DE-at", Language::German},
                                         LanguageCase{"de", "en-GB", Language::German},
                                         LanguageCase{"DE", "fr-FR", Language::German},
                                         LanguageCase{"fr", "de-CH", Language::French},
                                         LanguageCase{"", "es-ES", Language::English},
                                         LanguageCase{"", "", Language::English},
                                         LanguageCase{"xx", "fr-BE", Language::French},
                                         LanguageCase{"xx", "de-BE", Language::German}));

TEST(PageOptions, APlanLinkGivesTheFileItsEditorReads) {
    // Four numbers make a row, so these twelve fill rows 0 to 2 and row 3 keeps its default.
    const PageOptions o = optionsOf({{"plan", "2.3.4.1.0.1.1.3.7.10.-2.2"}});
    EXPECT_EQ(o.testName, kLinkedPlanName);
    const TestPlan plan = parseTestFile(o.givenPlan);
    EXPECT_EQ(plan.rows[0], (TestRow{2, 3, 4, 1}));
    EXPECT_EQ(plan.rows[1], (TestRow{0, 1, 1, 3}));
    EXPECT_EQ(plan.rows[2], (TestRow{7, 10, -2, 2}));
    EXPECT_EQ(plan.rows[3], TestRow{});
    // An explicit test name wins over the name given to linked plans.
    EXPECT_EQ(optionsOf({{"plan", "1.2.3.4"}, {"test", "maths"}}).testName, "maths");
}

TEST(PageOptions, ABadPlanLinkKeepsWhatCameBeforeTheFault) {
    EXPECT_TRUE(planFromLink("").empty());
    EXPECT_TRUE(planFromLink("x.1").empty());
    EXPECT_TRUE(planFromLink("1234567.1").empty());
    // Reading stops at the empty field, so 5 and 4 are kept, the 9 is dropped and the row's last
    // two values are filled in.
    EXPECT_EQ(parseTestFile(planFromLink("5.4..9")).rows[0], (TestRow{5, 4, 1, 3}));
    // Numbers beyond the 36 are not read, out-of-range values are held to the editor's ranges.
    std::string many;
    for (int i = 0; i < 100; ++i) many += "9.";
    const std::vector<uint8_t> bytes = planFromLink(many);
    EXPECT_LT(bytes.size(), 200u);
    // Row 8 takes numbers 33 to 36, all 9: the first is held to 0 and the last to 3.
    EXPECT_EQ(parseTestFile(bytes).rows[8], (TestRow{0, 9, 9, 3}));
}

TEST(PageOptions, SeedAndTestName) {
    EXPECT_EQ(optionsOf({{"seed", "42"}}).seed, 42.0);
    // NaN stands for no usable seed, and needs isnan because it never equals itself.
    EXPECT_TRUE(std::isnan(optionsOf({{"seed", "4x"}}).seed));
    EXPECT_TRUE(std::isnan(optionsOf({{"seed", "inf"}}).seed));
    EXPECT_TRUE(std::isnan(optionsOf({}).seed));
    EXPECT_EQ(optionsOf({{"test", "T1"}}).testName, "T1");
    EXPECT_EQ(optionsOf({}).testName, "");
}

}  // namespace
