// The class server's rules that need no network: passes against their plan, the grade, texts
// from outside, join codes, the sign-in slowdown, dates of passes, the results file's records.

#include <gtest/gtest.h>

#include "server/outside_text.h"
#include "server/pass_rules.h"
#include "server/results_view.h"
#include "server/secrets.h"
#include "server/signin_limiter.h"

namespace {

// Fills the plan from its first row; rows beyond the list keep the default of TestPlan. The list
// must not be longer than plan.rows, as nothing checks the index.
TestPlan planOf(std::initializer_list<TestRow> rows) {
    TestPlan plan;
    size_t r = 0;
    for (const TestRow& row : rows) plan.rows[r++] = row;
    return plan;
}

// Rows not listed are value-initialised by out{}, and the list may hold at most kTestRows rows.
std::array<PassRow, kTestRows> rowsOf(std::initializer_list<PassRow> rows) {
    std::array<PassRow, kTestRows> out{};
    size_t r = 0;
    for (const PassRow& row : rows) out[r++] = row;
    return out;
}

TEST(ServerPassRules, PossiblePointsAreCoefficientTimesQuestionsOnRowsThatRun) {
    EXPECT_EQ(possiblePoints({7, 3, 10, 2}), 20);
    EXPECT_EQ(possiblePoints({1, 1, -3, 3}), -9);
    // Exercise 0 marks an empty row: 10 questions at coefficient 3 would make 30, yet it counts 0.
    EXPECT_EQ(possiblePoints({0, 1, 10, 3}), 0);
}

TEST(ServerPassRules, APassAgreesWithItsPlanOrSaysWhyNot) {
    // The possible points are 10 * 2 = 20, then 0 for the empty row, then 4 * 3 = 12; the cases
    // below vary one number at a time against these.
    const TestPlan plan = planOf({{1, 1, 10, 2}, {0, 1, 1, 3}, {7, 5, 4, 3}});
    struct Case {
        const char* name;
        std::array<PassRow, kTestRows> rows;
        bool agrees;
    };
    // Where points are wrong, mostly one rule alone is broken: 22 and -2 are multiples of
    // coefficient 2 and fail on range only, while 4 lies within 0..12 but is no multiple of
    // coefficient 3.
    const Case cases[] = {
        {"all right", rowsOf({{20, 20}, {0, 0}, {12, 12}}), true},
        {"none right", rowsOf({{0, 20}, {0, 0}, {0, 12}}), true},
        {"possible other than the runner's", rowsOf({{20, 30}, {0, 0}, {12, 12}}), false},
        {"possible on the empty row", rowsOf({{20, 20}, {0, 3}, {12, 12}}), false},
        {"points on the empty row", rowsOf({{20, 20}, {3, 0}, {12, 12}}), false},
        {"over the possible points", rowsOf({{22, 20}, {0, 0}, {12, 12}}), false},
        {"below zero", rowsOf({{-2, 20}, {0, 0}, {12, 12}}), false},
        {"not a count of right answers", rowsOf({{20, 20}, {0, 0}, {4, 12}}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(!passProblem(plan, c.rows), c.agrees) << c.name;
}

TEST(ServerPassRules, ARowOfNoQuestionsTakesAnyCountOfAnswers) {
    // Such a row runs until the pupil leaves it: its possible points are 0 or less.
    const TestPlan plan = planOf({{2, 1, 0, 3}, {3, 1, -2, 1}});
    // Points may exceed the possible points here, but must still be a multiple of the coefficient:
    // 9 is three answers at 3, and 10 is refused.
    EXPECT_FALSE(passProblem(plan, rowsOf({{9, 0}, {5, -2}})));
    EXPECT_TRUE(passProblem(plan, rowsOf({{10, 0}, {5, -2}})));
}

TEST(ServerPassRules, TheGradeIsTheFinalScreens) {
    struct Case {
        int points, possible, grade;
    };
    // 9 of 12 gives 15; 3 of 24 gives 2 (the factor in single precision); 21 of 24 gives 17.
    for (const Case c : {Case{9, 12, 15}, Case{3, 24, 2}, Case{21, 24, 17}, Case{24, 24, 20}, Case{14, 20, 14}}) {
        // With coefficient 1 the question count equals the possible points, so each case sets its
        // total directly.
        const TestPlan plan = planOf({{1, 1, static_cast<int16_t>(c.possible), 1}});
        Pass pass;
        pass.rows = rowsOf({{c.points, c.possible}});
        gradePass(plan, pass);
        EXPECT_EQ(pass.grade, c.grade) << c.points << " of " << c.possible;
        EXPECT_EQ(pass.points, c.points);
        EXPECT_EQ(pass.possible, c.possible);
    }
    // With 0 possible points there is no ratio to grade, so the pass is left without one.
    Pass none;
    gradePass(planOf({{1, 1, 0, 3}}), none);
    EXPECT_FALSE(none.grade);
}

TEST(ServerPassRules, PlansOutsideTheEditorsRangesAreRefused) {
    // Both rows sit on the limits that are still allowed: exercise 7, level 10, 99 and -9
    // questions, coefficients 1 and 3.
    EXPECT_FALSE(planProblem(planOf({{7, 10, 99, 1}, {1, 1, -9, 3}})));
    // Each bad row is one step past a single limit and stands second, after a good row, so a check
    // of the first row alone would not pass.
    for (const TestRow& bad :
         {TestRow{8, 1, 1, 3}, TestRow{-1, 1, 1, 3}, TestRow{1, 0, 1, 3}, TestRow{1, 11, 1, 3}, TestRow{1, 1, 100, 3},
          TestRow{1, 1, -10, 3}, TestRow{1, 1, 1, 0}, TestRow{1, 1, 1, 4}})
        EXPECT_TRUE(planProblem(planOf({{1, 1, 1, 3}, bad})))
            << bad.exercise << " " << bad.level << " " << bad.questionCount << " " << bad.coefficient;
    EXPECT_TRUE(planProblem(TestPlan{}));  // no exercise at all
}

TEST(ServerPassRules, FinishingTimesAreIso8601WithTheirOffset) {
    const std::optional<LocalTime> t = finishedTime("2027-01-03T09:05:07+01:00");
    ASSERT_TRUE(t);
    EXPECT_EQ(iso8601(*t), "2027-01-03T09:05:07+01:00");
    // Fractions of a second are dropped, and Z comes back as +00:00.
    EXPECT_EQ(iso8601(*finishedTime("2027-01-03T09:05:07.123Z")), "2027-01-03T09:05:07+00:00");
    EXPECT_EQ(iso8601(*finishedTime("2027-07-01T18:00:00-03:30")), "2027-07-01T18:00:00-03:30");
    // Among these are a time without an offset, month 13, hour 25, a one-digit offset hour, a
    // blank in place of the T and a point with no digits after it.
    for (const char* bad :
         {"", "2027-01-03", "2027-01-03T09:05:07", "2027-13-03T09:05:07Z", "2027-01-03T25:05:07Z",
          "2027-01-03T09:05:07+1:00", "2027-01-03T09:05:07Zjunk", "2027-01-03 09:05:07Z", "2027-01-03T09:05:07.Z"})
        EXPECT_FALSE(finishedTime(bad)) << bad;
}

TEST(ServerPassRules, ThePassesRecordIsTheDesktopsResultsLine) {
    Assignment a;
    a.name = "Rythmes 4e";
    // Levels are stored from 1 but written from 0, so exercise 1 at level 3 becomes "A,2" in the
    // record.
    a.plan = planOf({{0, 1, 1, 3}, {1, 3, 10, 2}});
    Pass p;
    p.pupilName = "O'Brien, \"Bob\"";
    p.finishedAt = "2027-01-03T10:15:00+01:00";
    p.rows = rowsOf({{0, 0}, {14, 20}});
    // RFC 4180: a field with a comma or a quote is quoted, its quotes doubled; an empty row's
    // four fields are empty; the totals and the grade end the record.
    EXPECT_EQ(resultsRecord(passRecord(a, p)),
              "2027-01-03T10:15:00+01:00,\"O'Brien, \"\"Bob\"\"\",Rythmes 4e.MAS,,,,,A,2,14,20" +
                  std::string(7 * 4, ',') + ",14,20,14\r\n");
}

TEST(ServerOutsideText, TextsAreUtf8WithoutControlsWithinTheirLength) {
    // Blanks at both ends are trimmed before the length counts, which is why a text of blanks
    // alone falls below the minimum of 1.
    EXPECT_EQ(checkedText("  Zoë  ", 1, 40), "Zoë");
    EXPECT_EQ(checkedText(std::string(40, 'x'), 1, 40), std::string(40, 'x'));
    EXPECT_EQ(checkedText("ÄÖÜäöüßéèà", 1, 10), "ÄÖÜäöüßéèà");  // characters, not bytes
    // The byte cases are a C1 control (c2 85), a lone ff, an overlong slash (c0 af), a surrogate
    // (ed a0 80) and a cut-off sequence (e2 82). The last string is given its length 3 so that the
    // zero byte stays inside it.
    for (const std::string& bad :
         {std::string(41, 'x'), std::string(""), std::string("   "), std::string("a\x07"), std::string("a\nb"),
          std::string("a\x7f"), std::string("a\xc2\x85"), std::string("\xff"), std::string("\xc0\xaf"),
          std::string("\xed\xa0\x80"), std::string("\xe2\x82"), std::string("a\0b", 3)})
        EXPECT_FALSE(checkedText(bad, 1, 40)) << bad;
}

TEST(ServerOutsideText, PlainIds) {
    EXPECT_TRUE(plainId("abcdefgh"));
    EXPECT_TRUE(plainId("3f2c9a1e-77aa-4c1b-9e0f-1d2e3f4a5b6c"));
    // All but "short" have 8 characters or more, a length accepted above, so it is their
    // characters that get them refused.
    for (const char* bad : {"short", "with blank1", "semi;colon", "quote'quote", "slash/slash", "ünïcode12"})
        EXPECT_FALSE(plainId(bad)) << bad;
    EXPECT_FALSE(plainId(std::string(65, 'a')));
}

TEST(ServerSecrets, JoinCodesAreSixLettersAndDigitsTypedLoosely) {
    // Must succeed before codes, hashes or tokens are made; the assertion ends the test otherwise.
    ASSERT_TRUE(startSecrets());
    const std::string code = newJoinCode();
    ASSERT_EQ(code.size(), 6u);
    for (char c : code) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << code;
    EXPECT_EQ(shownJoinCode("K7MQ2X"), "K7M-Q2X");
    EXPECT_EQ(typedJoinCode("k7m-q2x"), "K7MQ2X");
    EXPECT_EQ(typedJoinCode(" K7M Q2X "), "K7MQ2X");
    // One character too few, one too many, a separator other than blank or dash, and a letter
    // outside ASCII.
    for (const char* bad : {"K7M-Q2", "K7M-Q2XX", "K7M;Q2X", "K7M-Q2É"}) EXPECT_FALSE(typedJoinCode(bad)) << bad;
}

TEST(ServerSecrets, PasswordsAreArgon2idAndTokensAre256Bits) {
    ASSERT_TRUE(startSecrets());
    const std::string hash = passwordHash("correct horse");
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    EXPECT_TRUE(passwordMatches(hash, "correct horse"));
    EXPECT_FALSE(passwordMatches(hash, "correct horsE"));
    const std::string token = newSessionToken();
    // 256 bits at 6 bits a character need 43 characters, the last one partly filled.
    EXPECT_EQ(token.size(), 43u);  // 32 bytes in base64 without padding
    EXPECT_NE(token, newSessionToken());
    EXPECT_NE(tokenHash(token), token);
    // The same token has to give the same hash every time, or a stored hash could not be matched
    // with the token presented later.
    EXPECT_EQ(tokenHash(token), tokenHash(token));
}

// The wait starts at 1 with the fifth failure and doubles with each further one: the tenth gives
// 32, and the eleventh would give 64 but is held at 60. The case of 50 failures checks that the
// cap still holds where plain doubling would overflow a 32-bit int.
TEST(ServerSigninLimiter, AfterFiveFailuresEachTryWaitsLongerUpToAMinute) {
    EXPECT_EQ(waitAfter(4), 0);
    EXPECT_EQ(waitAfter(5), 1);
    EXPECT_EQ(waitAfter(6), 2);
    EXPECT_EQ(waitAfter(10), 32);
    EXPECT_EQ(waitAfter(11), 60);
    EXPECT_EQ(waitAfter(50), 60);
}

}  // namespace
