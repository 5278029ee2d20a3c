/*
 * Checks the bar line exercise at three depths: the note tables and question picker called
 * directly, the score layout as pure geometry, and whole runs driven by a pointer script whose
 * screenshots and tones are compared. The run tests share one path: they draw the questions
 * beforehand from the run's own seed, lay them out, turn the resulting places into script
 * coordinates, then play the script. Seed and level must therefore be the same in the prediction
 * and in the run, or the clicks land on places of another score.
 */
#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "screen_reading.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exercises/bar_lines.h"
#include "exercises/exercises.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"
#include "screen_places.h"

namespace {

// Repeats the random draws of a run in a scene of its own: the generator is seeded once and the
// questions are then picked in sequence, so element i stands for question i of a run with the same
// seed and level. It holds only while the exercise makes no other random draws in between.
std::vector<BarQuestion> predict(double seed, int level, int questions) {
    Scene scratch;
    seedRandom(*scratch.ctx, seed);
    std::vector<BarQuestion> out;
    for (int i = 0; i < questions; ++i) out.push_back(chooseBarQuestion(*scratch.ctx, level));
    return out;
}

// A point on the place after note i (from 0), halfway up its staff.
std::string placePoint(const BarLayout& layout, size_t i) {
    std::ostringstream s;
    // The line drawn at a place is 40 px tall, so 20 above its foot is the middle. A place at x
    // 114 with its foot at y 70 gives "114 50", ready to follow "move" or "click" in a script.
    s << layout.gaps[i].placeX << ' ' << layout.gaps[i].bottomY - 20;
    return s.str();
}

int at(const Page& page, int x, int y) {
    // Pixels lie row after row. Nothing is range-checked here, so callers keep x and y on the
    // screen.
    return page[static_cast<size_t>(y * kScreenWidth + x)];
}

// The places of the score: those that end a bar and those that do not (the last note's excluded).
void splitPlaces(const BarLayout& layout, std::vector<size_t>& right, std::vector<size_t>& wrong) {
    // Writing i + 1 < size rather than i < size - 1 keeps an empty layout from wrapping round to a
    // huge unsigned bound. Indices are appended, so both vectors should come in empty.
    for (size_t i = 0; i + 1 < layout.gaps.size(); ++i) (layout.gaps[i].barLineHere ? right : wrong).push_back(i);
}

// Each letter of the scores: its note value's beats (quarter-note beats) and its advance on
// the staff.
struct BarLetter {
    char letter;
    const char* value;
    int beats, width_px;
};
// The expected values are written out here rather than taken from the exercise, so that the beat
// sums in the question tests do not lean on the functions being tested.
constexpr BarLetter kBarLetters[] = {
    {'N', "quarter note", 1, 25},        {'B', "half note", 2, 25},        {'C', "two eighth notes", 1, 45},
    {'T', "eighth-note triplet", 1, 55}, {'R', "whole note", 4, 25},       {'S', "quarter rest", 1, 25},
    {'P', "half rest", 2, 25},           {'.', "dotted half note", 3, 35},
};

int beatsOf(char letter) {
    for (const BarLetter& l : kBarLetters)
        if (l.letter == letter) return l.beats;
    // ASSERT macros need a function returning void, so this records a plain failure and carries on
    // with 0 beats.
    ADD_FAILURE() << "no note value " << letter;
    return 0;
}

TEST(BarLetters, BeatsAndWidthOfEachNoteValue) {
    for (const BarLetter& l : kBarLetters) {
        EXPECT_EQ(barLetterBeats(l.letter), l.beats) << l.value;
        EXPECT_EQ(barLetterWidth(l.letter), l.width_px) << l.value;
    }
}

TEST(BarAlphabet, GrowsWithTheLevel) {
    // Indexed by level - 1. One letter joins per level up to level 7; from there to level 10 the
    // alphabet stays the same.
    const char* expected[] = {"NB",      "NBC",      "NBCT",     "NBCTR",    "NBCTRS",
                              "NBCTRSP", "NBCTRSP.", "NBCTRSP.", "NBCTRSP.", "NBCTRSP."};
    for (int level = 1; level <= 10; ++level) EXPECT_EQ(barAlphabet(level), expected[level - 1]) << level;
}

class BarQuestions : public testing::TestWithParam<int> {};

TEST_P(BarQuestions, FillTheirBarsFromTheLevelsAlphabet) {
    const int level = GetParam();
    const std::string alphabet = barAlphabet(level);
    Scene scene;
    seedRandom(*scene.ctx, 50 + level);
    std::set<int> metres;
    std::set<char> used;
    // Both arrays are indexed by beats per bar, so only slots 3 and 4 are used. The minimums start
    // at 99 so that the first question replaces them.
    int minNotes[5] = {0, 0, 0, 99, 99}, maxNotes[5] = {};
    for (int i = 0; i < 3000; ++i) {
        const BarQuestion q = chooseBarQuestion(*scene.ctx, level);
        // Has to come before the arrays below are indexed: a failed ASSERT leaves the test, so no
        // other metre can reach them.
        ASSERT_TRUE(q.beatsPerBar == 3 || q.beatsPerBar == 4);
        metres.insert(q.beatsPerBar);
        ASSERT_EQ(q.letters.size(), q.endsBar.size());
        ASSERT_FALSE(q.letters.empty());
        ASSERT_TRUE(q.endsBar.back());
        int beats = 0, bars = 0;
        for (size_t n = 0; n < q.letters.size(); ++n) {
            const char letter = q.letters[n];
            ASSERT_NE(alphabet.find(letter), std::string::npos) << letter;
            used.insert(letter);
            beats += beatsOf(letter);
            // No note may run over a bar line. In a 3-beat bar, N then B adds up to 1 + 2 = 3 and
            // closes it, while B then B would reach 4 and fail here.
            ASSERT_LE(beats, q.beatsPerBar);
            // The flag must be set on exactly the note that fills the bar, neither missing there
            // nor set early.
            ASSERT_EQ(q.endsBar[n], beats == q.beatsPerBar);
            if (beats == q.beatsPerBar) {
                beats = 0;
                ++bars;
            }
        }
        ASSERT_EQ(bars, level + 1);
        ASSERT_TRUE(barScoreFits(layOutBarScore(q)));
        const int n = static_cast<int>(q.letters.size());
        minNotes[q.beatsPerBar] = std::min(minNotes[q.beatsPerBar], n);
        maxNotes[q.beatsPerBar] = std::max(maxNotes[q.beatsPerBar], n);
    }
    EXPECT_EQ(metres.size(), 2u);
    std::set<char> all(alphabet.begin(), alphabet.end());
    // Equality works both ways: no letter from outside the alphabet, and each letter of it turning
    // up at least once in the 3000 questions.
    EXPECT_EQ(used, all);
    // Level 1 has two bars made of N (1 beat) and B (2 beats). Four beats take from 2 notes (BB)
    // to 4 (NNNN), so 4 to 8 for the score; three beats take 2 (NB) or 3 (NNN), so 4 to 6.
    if (level == 1) {
        EXPECT_EQ(minNotes[4], 4);
        EXPECT_EQ(maxNotes[4], 8);
        EXPECT_EQ(minNotes[3], 4);
        EXPECT_EQ(maxNotes[3], 6);
    }
}

// The parameterized body runs once for each level listed here.
INSTANTIATE_TEST_SUITE_P(SomeLevels, BarQuestions, testing::Values(1, 2, 5, 7, 10));

TEST(BarQuestions, WholeNoteOnlyInFourBeatBarsAndAlone) {
    Scene scene;
    seedRandom(*scene.ctx, 77);
    int wholeBars = 0, dottedBars = 0;
    for (int i = 0; i < 2000; ++i) {
        const BarQuestion q = chooseBarQuestion(*scene.ctx, 8);
        for (size_t n = 0; n < q.letters.size(); ++n) {
            // A note is alone when the one before it closed a bar, or there is none, and it closes
            // its own. The n == 0 test comes first so that endsBar[n - 1] is never read before the
            // start.
            const bool alone = (n == 0 || q.endsBar[n - 1]) && q.endsBar[n];
            if (q.letters[n] == 'R') {
                ASSERT_EQ(q.beatsPerBar, 4);
                ASSERT_TRUE(alone);
                ++wholeBars;
            }
            // Three beats fill a 3-beat bar by themselves. In a 4-beat bar there is a beat left to
            // share, so nothing is asked there.
            if (q.letters[n] == '.' && q.beatsPerBar == 3) {
                ASSERT_TRUE(alone);
                ++dottedBars;
            }
        }
    }
    // Without these counts the test would also pass if neither note value ever appeared.
    EXPECT_GT(wholeBars, 0);
    EXPECT_GT(dottedBars, 0);
}

TEST(BarLayout, BreaksLinesAtTheirEdgeAndPlacesGapsBeforeTheNextNote) {
    BarQuestion q;
    q.beatsPerBar = 4;
    q.letters = std::string(12, 'T');  // 55 px each
    // A triplet is one beat, so each fourth one closes a 4-beat bar: notes 3, 7 and 11.
    for (size_t i = 0; i < q.letters.size(); ++i) q.endsBar.push_back(i % 4 == 3);
    const BarLayout layout = layOutBarScore(q);
    ASSERT_EQ(layout.notes.size(), 12u);
    // Staff 1 from x 65: nine triplets end at 560, the tenth would pass 580.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(layout.notes[static_cast<size_t>(i)].x, 65 + 55 * i);
        EXPECT_EQ(layout.notes[static_cast<size_t>(i)].y, 65);
    }
    // The tenth note opens the second staff, which starts further right, at x 300, and 78 px lower
    // (65 + 78 = 143).
    EXPECT_EQ(layout.notes[9].x, 300);
    EXPECT_EQ(layout.notes[9].y, 143);
    EXPECT_EQ(layout.notes[11].x, 410);
    for (size_t i = 0; i < 12; ++i) {
        const BarGap& g = layout.gaps[i];
        // A place sits 6 px before the end of its note's advance: for the first note 65 + 55 - 6 =
        // 114.
        EXPECT_EQ(g.placeX, layout.notes[i].x + 55 - 6);
        EXPECT_EQ(g.bottomY, layout.notes[i].y + 5);
        EXPECT_EQ(g.barLineHere, i % 4 == 3 ? 1 : 0);
    }
    // The end is where the next note would go: 410 + 55 = 465.
    EXPECT_EQ(layout.endX, 465);
    EXPECT_EQ(layout.endY, 143);
    EXPECT_TRUE(barScoreFits(layout));
}

TEST(BarLayout, ScorePastTheFourthStaffIsPickedAgain) {
    // 44 triplets cannot fit: 9 on the first staff and 5 on each other one.
    BarQuestion q;
    // From x 300 five triplets end at 575 and a sixth would pass 580, so four staves hold 9 + 3 *
    // 5 = 24 of these 44.
    q.letters = std::string(44, 'T');
    q.endsBar.assign(44, false);
    EXPECT_FALSE(barScoreFits(layOutBarScore(q)));
    // At the top level such scores come now and then; none reaches the screen.
    Scene scene;
    seedRandom(*scene.ctx, 4);
    int discarded = 0;
    for (int i = 0; i < 3000; ++i) {
        const BarQuestion chosen = chooseBarQuestion(*scene.ctx, 10);
        discarded += chosen.discarded;
        ASSERT_TRUE(barScoreFits(layOutBarScore(chosen)));
    }
    // Shows that this seed really did lead to scores being thrown away; otherwise the fit check in
    // the loop would say nothing about picking again.
    EXPECT_GT(discarded, 0);
}

TEST(BarLinesExercise, TrialLineShowsMovesAndRestoresTheStaff) {
    const double seed = 3;
    const BarQuestion q = predict(seed, 1, 1)[0];
    const BarLayout layout = layOutBarScore(q);
    ASSERT_GE(layout.gaps.size(), 4u);
    // The pointer first rests at y 330, below the score area, to give a bare page for comparison.
    // It then goes to place 0, place 1, away, and back to place 0, with a wait before each shot.
    const std::string script = "wait 0.2\nmove 600 330\nwait 0.1\nshot bare\nmove " + placePoint(layout, 0) +
                               "\nwait 0.1\nshot first\nmove " + placePoint(layout, 1) +
                               "\nwait 0.1\nshot second\nmove 600 330\nwait 0.1\nshot away\nmove " +
                               placePoint(layout, 0) + "\nwait 0.1\nshot again\n";
    ExerciseScene run(script, barLinesExercise, 1, seed);
    Scene& scene = run;
    EXPECT_FALSE(run.returned);
    ASSERT_EQ(scene.device.shots.size(), 5u);
    const Page& bare = scene.device.shots[0].page;
    // Compares the whole screen with the bare page: the 41 pixels from bottomY - 40 to bottomY
    // must be colour 0 and the rest unchanged. A remnant of the line at an earlier place, or a gap
    // left in the staff, therefore fails too.
    auto lineOnly = [&](const Page& page, const BarGap& g) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool onLine = x == g.placeX && y >= g.bottomY - 40 && y <= g.bottomY;
                if (at(page, x, y) != (onLine ? 0 : at(bare, x, y))) return false;
            }
        return true;
    };
    // The staff lines run under the place before the line is shown.
    EXPECT_EQ(at(bare, layout.gaps[0].placeX, layout.gaps[0].bottomY), 14);
    EXPECT_TRUE(lineOnly(scene.device.shots[1].page, layout.gaps[0]));
    EXPECT_TRUE(lineOnly(scene.device.shots[2].page, layout.gaps[1]));
    EXPECT_TRUE(scene.device.shots[3].page == bare);
    EXPECT_TRUE(lineOnly(scene.device.shots[4].page, layout.gaps[0]));
}

TEST(BarLinesExercise, RightPlacesInRedAndTheFirstWrongPlaceEndsTheQuestion) {
    const double seed = 12;
    const std::vector<BarQuestion> qs = predict(seed, 2, 2);
    const BarLayout first = layOutBarScore(qs[0]), second = layOutBarScore(qs[1]);
    std::vector<size_t> right1, wrong1, right2, wrong2;
    splitPlaces(first, right1, wrong1);
    splitPlaces(second, right2, wrong2);
    // Level 2 has three bars, and the closing one is left out by splitPlaces, so two places remain
    // to be found.
    ASSERT_EQ(right1.size(), 2u);
    ASSERT_FALSE(wrong1.empty());
    ASSERT_EQ(right2.size(), 2u);
    // The pointer is moved off the score before each shot, so that no trial line covers what is
    // being checked.
    const std::string script = "wait 0.2\nclick " + placePoint(first, right1[1]) +
                               "\nmove 600 330\nwait 0.1\nshot red\nclick " + placePoint(first, wrong1[0]) +
                               "\nmove 600 330\nwait 0.6\nshot next\nclick " + placePoint(second, right2[0]) +
                               "\nclick " + placePoint(second, right2[1]) + "\nwait 0.5\n";
    ExerciseScene run(script, barLinesExercise, 2, seed, inTestMode(2));
    Scene& scene = run;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 1);

    const auto& tones = scene.device.tones;
    // One tone for the right place, 17 for the sweep after the wrong one, then three for the
    // second question: 600 Hz for each right place and a closing 500 Hz. That puts the sweep at
    // indices 1 to 17 and the rest at 18 to 20.
    ASSERT_EQ(tones.size(), 1u + 17u + 3u);
    EXPECT_EQ(tones[0].frequency_hz, 600);
    EXPECT_TRUE(isSweep(tones, 1));
    EXPECT_EQ(tones[18].frequency_hz, 600);
    EXPECT_EQ(tones[19].frequency_hz, 600);
    EXPECT_EQ(tones[20].frequency_hz, 500);
    EXPECT_NEAR(tones[20].start_s, tones[19].start_s + 2 / 18.2, 1e-9);  // right after the 600 Hz tone

    ASSERT_EQ(scene.device.shots.size(), 2u);
    const Page& red = scene.device.shots[0].page;
    const BarGap& g = first.gaps[right1[1]];
    for (int y = g.bottomY - 40; y <= g.bottomY; ++y) ASSERT_EQ(at(red, g.placeX, y), 4) << y;
    // One pixel above the top of the line, to show that the red stops there.
    EXPECT_NE(at(red, g.placeX, g.bottomY - 41), 4);
    // The wrong place ended the question: the next score is up, with the score line.
    EXPECT_EQ(cells(scene.device.shots[1].page, 25, 40, 5), " 0/1 ");
    EXPECT_NE(at(scene.device.shots[1].page, g.placeX, g.bottomY - 20), 4);
}

TEST(BarLinesExercise, FilledPlaceAndEmptySpaceDoNothing) {
    const double seed = 12;
    const BarLayout layout = layOutBarScore(predict(seed, 2, 1)[0]);
    std::vector<size_t> right, wrong;
    splitPlaces(layout, right, wrong);
    // A second click on the red line (away from any open place), then a click far from every place.
    const BarGap& g = layout.gaps[right[1]];
    // Another open place within reach on the same staff would take the second click and sound a
    // tone of its own. This confirms that the score from this seed has none.
    bool nearOther = false;
    for (size_t i = 0; i + 1 < layout.gaps.size(); ++i)
        if (i != right[1] && std::abs(layout.gaps[i].placeX - g.placeX) <= 15 && layout.gaps[i].bottomY == g.bottomY)
            nearOther = true;
    ASSERT_FALSE(nearOther);
    const std::string script = "wait 0.2\nclick " + placePoint(layout, right[1]) + "\nclick " +
                               placePoint(layout, right[1]) + "\nclick 20 20\nclick 600 200\nwait 0.5\n";
    ExerciseScene run(script, barLinesExercise, 2, seed);
    Scene& scene = run;
    // One of the two right places is still open, so the question, and with it the run, goes on.
    EXPECT_FALSE(run.returned);
    ASSERT_EQ(scene.device.tones.size(), 1u);
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
}

TEST(BarLinesExercise, QuitLeavesWithoutCounting) {
    ExerciseScene run("wait 0.2\n" + click(kBarLinesQuitButton) + "wait 0.5\n", barLinesExercise, 5, 1);
    Scene& scene = run;
    // Checked first because a run still waiting for clicks would also show a zero count and no
    // tones.
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
    EXPECT_TRUE(scene.device.tones.empty());
}

// The place a pointer at (x, y) is near: in the score area (x 65..635, y 25..309), the first
// open place, in the order of the notes, within 15 px of it across and from 50 px above its
// staff's bottom line to 10 px below; -1 for none. Every place but the last note's is open.
int placeNear(const BarLayout& layout, int x, int y) {
    if (x < 65 || x > 635 || y < 25 || y > 309) return -1;
    for (size_t i = 0; i + 1 < layout.gaps.size(); ++i) {
        const BarGap& g = layout.gaps[i];
        // The first match wins, not the closest: with places at x 84 and 109, a pointer at 99 is
        // 15 from one and 10 from the other, yet gets the first. The area test above comes before
        // the reach, so on a staff with its foot at y 70 the reach up to y 20 is cut off at 25.
        if (std::abs(x - g.placeX) <= 15 && y >= g.bottomY - 50 && y <= g.bottomY + 10) return static_cast<int>(i);
    }
    return -1;
}

class BarPlaceEdges : public testing::TestWithParam<int> {};

// Around every open place, the pointer on the edges of its reach and just beyond them shows
// the trial line at the place the reach rule gives, or none.
TEST_P(BarPlaceEdges, TrialLineShowsAtTheNearestPlaceUpToTheEdgesOfItsReach) {
    const int level = GetParam();
    const double seed = 5 + level;
    const BarLayout layout = layOutBarScore(predict(seed, level, 1)[0]);
    std::vector<std::pair<int, int>> probes;
    for (size_t i = 0; i + 1 < layout.gaps.size(); ++i) {
        const int x = layout.gaps[i].placeX, bottom = layout.gaps[i].bottomY;
        // Offsets of 15 are the last inside the reach and 16 the first outside, and likewise for
        // the heights. A probe just outside one place may fall within a neighbour's reach, so the
        // expected place is worked out by placeNear instead of being taken as none.
        for (const int dx : {-16, -15, 15, 16})
            for (const int y : {bottom - 51, bottom - 50, bottom - 20, bottom + 10, bottom + 11})
                probes.push_back({x + dx, y});
        probes.push_back({x, bottom - 51});
        probes.push_back({x, bottom + 11});
    }
    // All probes share one run, so each page also shows whether the line from the probe before was
    // taken away.
    std::string script = "wait 0.2\nmove 600 330\nwait 0.1\nshot bare\n";
    for (size_t p = 0; p < probes.size(); ++p)
        script += "move " + std::to_string(probes[p].first) + " " + std::to_string(probes[p].second) +
                  "\nwait 0.05\nshot p" + std::to_string(p) + "\n";
    ExerciseScene run(script, barLinesExercise, level, seed);
    const Page& bare = run.shot("bare");
    for (size_t p = 0; p < probes.size(); ++p) {
        const auto [px, py] = probes[p];
        const int expected = placeNear(layout, px, py);
        // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        const Page& page = run.shot("p" + std::to_string(p));
#pragma GCC diagnostic pop
        bool asExpected = true;
        // The break leaves only the inner loop; the flag in this condition stops the outer one,
        // giving one message per probe instead of one per pixel.
        for (int y = 0; y < kScreenHeight && asExpected; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                // A null g means no line is expected, and the whole page must then equal the bare
                // one.
                const BarGap* g = expected < 0 ? nullptr : &layout.gaps[static_cast<size_t>(expected)];
                const bool onLine = g && x == g->placeX && y >= g->bottomY - 40 && y <= g->bottomY;
                if (at(page, x, y) != (onLine ? 0 : at(bare, x, y))) {
                    asExpected = false;
                    break;
                }
            }
        EXPECT_TRUE(asExpected) << "pointer at " << px << "," << py << ": the trial line belongs "
                                << (expected < 0 ? std::string("nowhere")
                                                 : "after note " + std::to_string(expected + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BarPlaceEdges, testing::Values(1, 4, 10));

}  // namespace
