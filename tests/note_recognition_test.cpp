#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "screen_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/note_recognition.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "random_input.h"
#include "scene.h"
#include "screen_places.h"
#include "test_support.h"

namespace {

constexpr double kTick = 1 / 18.2;
constexpr int kBackground = 11;
// C4 .. E5 as the reference button names them.
constexpr const char* kFrenchNoteNames[] = {"DO ", "RE ", "MI ", "FA ", "SOL", "LA ", "SI ", "DO ", "RE ", "MI "};

// The question a seed gives: n draws of randomBelow over the level's playable notes.
std::vector<int> expectedQuestion(double seed, const std::string& playable, int n) {
    Scene twin;
    seedRandom(*twin.ctx, seed);
    std::vector<int> notes;
    for (int k = 0; k < n; ++k)
        notes.push_back(playable[randomBelow(*twin.ctx, static_cast<int>(playable.size()))] - '0');
    return notes;
}

struct ListeningRun : ExerciseScene {
    ListeningRun(const std::string& script, int level, double seed, bool english = false, int testCount = 0)
        : ExerciseScene(script, noteRecognitionExercise, level, seed, english, testCount) {}
    // The tones from time t on.
    std::vector<ToneRecord> tonesFrom(double t) const {
        std::vector<ToneRecord> out;
        for (const auto& tone : device.tones)
            if (tone.start_s >= t - 1e-9) out.push_back(tone);
        return out;
    }
};

int pixel(const Page& page, int x, int y) {
    return page[y * kScreenWidth + x];
}

// Together with dotY, a pixel inside the dot of note j: each higher note is 38 pixels further
// right and 10 further up, from 28,252 for note 0 to 370,162 for note 9.
int dotX(int j) {
    return 38 * j + 28;
}
int dotY(int j) {
    return 252 - 10 * j;
}
// A click on the staff in the column of note j.
std::string clickNote(int j) {
    // The column of note j starts at x 14 + 38 * j and is 38 wide, so 19 more is its middle: 147
    // for note 3. The column alone picks the note here, as y is the same for all of them.
    return "click " + std::to_string(14 + 38 * j + 19) + " 200\n";
}
// The inside of answer box i (1-based).
int boxColour(const Page& page, int i) {
    // Boxes are 40 pixels apart, so box 1 is sampled at x 120 and box 6 at x 320.
    return pixel(page, 40 * i + 80, 110);
}

// Half a second to reach the prompt, then START. Tests take tonesFrom(0.5) as everything from the
// question on.
const std::string kStart = "wait 0.5\n" + click(kHighStartButton);

std::string waitFor(double s) {
    return "wait " + std::to_string(s) + "\n";
}

// Kept as literals next to playableNotes and notesPerQuestion, so that a change in those tables
// shows up here.
struct LevelCase {
    int level;
    const char* playable;
    int notes;
};

class NoteRecognitionLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(NoteRecognitionLevel, PlaysIndependentDrawsOfItsNotesAndDrawsOnlyTheirDots) {
    const auto p = GetParam();
    EXPECT_EQ(playableNotes(p.level), p.playable);
    EXPECT_EQ(notesPerQuestion(p.level), p.notes);
    // The same seed has to go to the run and to expectedQuestion; it differs from level to level.
    const double seed = 11 + p.level;
    // Notes start a second apart, so n notes are over within n seconds; half a second later the
    // exercise is waiting for the answer.
    ListeningRun run(kStart + waitFor(p.notes + 0.5) + "shot listened\nend\n", p.level, seed);
    const std::vector<int> question = expectedQuestion(seed, p.playable, p.notes);
    const auto tones = run.tonesFrom(0.5);
    ASSERT_EQ(tones.size(), question.size());
    for (size_t k = 0; k < tones.size(); ++k) {
        EXPECT_EQ(tones[k].frequency_hz, kNoteFrequencies_hz[question[k]]) << k;
        EXPECT_NEAR(tones[k].length_s, 4 * kTick, 1e-6);
        EXPECT_NEAR(tones[k].start_s - tones[0].start_s, 1.0 * k, 1e-6);  // one note a second
    }
    const Page& page = run.shot("listened");
    const std::string playable = p.playable;
    for (int j = 0; j < 10; ++j) {
        // Checked both ways: a playable note must have its green dot, and any other note must not.
        const bool shown = playable.find(static_cast<char>('0' + j)) != std::string::npos;
        EXPECT_EQ(pixel(page, dotX(j), dotY(j)) == 2, shown) << j;
    }
    EXPECT_EQ(cells(page, 23, 16, 8), " ?BIS?? ");
}

// Each level up to 9 adds one note to those of the level before; level 10 keeps the ten notes and
// asks six instead of four.
INSTANTIATE_TEST_SUITE_P(Levels, NoteRecognitionLevel,
                         testing::Values(LevelCase{1, "35", 2}, LevelCase{2, "354", 3}, LevelCase{3, "3547", 4},
                                         LevelCase{4, "35470", 4}, LevelCase{5, "354708", 4},
                                         LevelCase{6, "3547081", 4}, LevelCase{7, "35470816", 4},
                                         LevelCase{8, "354708162", 4}, LevelCase{9, "3547081629", 4},
                                         LevelCase{10, "3547081629", 6}));

TEST(NoteRecognitionQuestion, DrawsEveryPlayableNoteAndRepeats) {
    Scene scene;
    seedRandom(*scene.ctx, 3);
    std::array<int, 10> seen{};
    int repeats = 0;
    // 2000 questions of four notes are 8000 draws over seven notes. The limits below lie well
    // under the expected counts, about 1143 for each note and 857 repeats.
    for (int k = 0; k < 2000; ++k) {
        const std::string q = noteQuestion(*scene.ctx, 6);
        ASSERT_EQ(q.size(), 4u);
        for (size_t i = 0; i < q.size(); ++i) {
            ASSERT_NE(std::string("3547081").find(q[i]), std::string::npos) << q;
            ++seen[q[i] - '0'];
            // Only neighbours within one question count, three pairs in each; the last note of one
            // question is not compared with the first of the next.
            if (i > 0 && q[i] == q[i - 1]) ++repeats;
        }
    }
    for (int j : {3, 5, 4, 7, 0, 8, 1}) EXPECT_GT(seen[j], 1000) << j;  // about 8000 / 7 each
    EXPECT_GT(repeats, 500);                                            // about 6000 / 7
}

// A script that answers the seed's question, with the notes of the wrong boxes replaced.
struct AnsweredQuestion {
    // The two are equal except in the boxes made wrong.
    std::vector<int> question, answer;
    std::string script;
};

// wrongBoxes counts from 0, unlike boxColour: {1} spoils the second box. The script ends with the
// last note's click followed by the text in after.
AnsweredQuestion answerScript(double seed, int level, const std::vector<int>& wrongBoxes, const std::string& after) {
    AnsweredQuestion a;
    a.question = expectedQuestion(seed, playableNotes(level), notesPerQuestion(level));
    a.answer = a.question;
    // The next note up, with 9 going round to 0, so it always differs from the right one. It may
    // be a note the level does not play.
    for (int b : wrongBoxes) a.answer[b] = (a.question[b] + 1) % 10;
    // One second for each note, so that the clicks come after the question has been played.
    a.script = kStart + waitFor(static_cast<double>(a.question.size()));
    for (int j : a.answer) a.script += clickNote(j);
    a.script += after;
    return a;
}

TEST(NoteRecognitionAnswer, RightAnswerScoresWithoutCorrection) {
    const auto a = answerScript(5, 3, {}, "wait 0.5\nshot judged\nend\n");
    ListeningRun run(a.script, 3, 5);
    EXPECT_EQ(run.ctx->state.correctCount, 1);
    const Page& page = run.shot("judged");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(boxColour(page, i), 2) << i;
    EXPECT_EQ(boxColour(page, 5), kBackground);  // only n boxes
    EXPECT_EQ(cells(page, 25, 1, 5), " 1/1 ");
    EXPECT_EQ(cells(page, 23, 16, 8), " DEPART ");  // back at the prompt
    // After the four notes, each click sounds its note for one tick; nothing follows.
    const auto tones = run.tonesFrom(0.5);
    ASSERT_EQ(tones.size(), 4u + 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tones[4 + k].frequency_hz, kNoteFrequencies_hz[a.question[k]]);
        EXPECT_NEAR(tones[4 + k].length_s, kTick, 1e-6);
    }
    // The dots stay green: there was no correction.
    for (int j : a.question) EXPECT_EQ(pixel(page, dotX(j), dotY(j)), 2);
}

TEST(NoteRecognitionAnswer, OneWrongBoxPlaysTheWholeCorrection) {
    const auto a = answerScript(5, 3, {1},
                                "wait 0.5\nshot first\nwait 5\nshot after\nclick 500 50\nshot cleared\nend\n");
    ListeningRun run(a.script, 3, 5);
    EXPECT_EQ(run.ctx->state.correctCount, 0);
    const Page& first = run.shot("first");
    EXPECT_EQ(boxColour(first, 1), 2);
    EXPECT_EQ(boxColour(first, 2), 4);
    EXPECT_EQ(boxColour(first, 3), 2);
    EXPECT_EQ(boxColour(first, 4), 2);
    // Playing note 1 of the correction: its dot magenta, its name in the reference button.
    EXPECT_EQ(pixel(first, dotX(a.question[0]), dotY(a.question[0])), 5);
    EXPECT_EQ(cells(first, 23, 28, 3), kFrenchNoteNames[a.question[0]]);
    // The correction: the question's notes again, 4 ticks each, one a second, after the answer.
    const auto tones = run.tonesFrom(0.5);
    ASSERT_EQ(tones.size(), 4u + 4u + 4u);
    EXPECT_EQ(tones[5].frequency_hz, kNoteFrequencies_hz[a.answer[1]]);  // the wrong click sounds what was clicked
    for (int k = 0; k < 4; ++k) {
        const auto& t = tones[8 + k];
        EXPECT_EQ(t.frequency_hz, kNoteFrequencies_hz[a.question[k]]) << k;
        EXPECT_NEAR(t.length_s, 4 * kTick, 1e-6);
        EXPECT_NEAR(t.start_s - tones[8].start_s, 1.0 * k, 1e-6);
    }
    EXPECT_GT(tones[8].start_s, tones[7].start_s);
    const Page& after = run.shot("after");
    EXPECT_EQ(cells(after, 25, 1, 5), " 0/1 ");
    const std::string playable = playableNotes(3);
    for (char d : playable) {
        const int j = d - '0';
        const bool inQuestion = std::find(a.question.begin(), a.question.end(), j) != a.question.end();
        EXPECT_EQ(pixel(after, dotX(j), dotY(j)), inQuestion ? 14 : 2) << j;
    }
    EXPECT_EQ(boxColour(after, 2), 4);  // the boxes stay until the next click at the prompt
    const Page& cleared = run.shot("cleared");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(boxColour(cleared, i), kBackground) << i;
    EXPECT_EQ(pixel(cleared, 100, 100), kBackground);
    EXPECT_EQ(pixel(cleared, dotX(a.question[0]), dotY(a.question[0])), 14);  // yellow until START
}

// On a clock whose waits end late, the notes of the question and of its correction each keep
// their second from the first note: the lateness of one wait does not delay the notes after it.
TEST(NoteRecognitionPlaying, LateWaitsDoNotAddUp) {
    // Level 10 gives the longest question, where lateness would add up most. One wrong box brings
    // on the correction, and 8 s leave room for its six notes.
    const auto a = answerScript(5, 10, {1}, "wait 8\n");
    ASSERT_EQ(a.question.size(), 6u);
    // Context is built on this device, so the device is declared first and outlives it.
    LateDevice device(0.004, a.script);
    Context ctx(device);
    prepareExercise(ctx, 5);
    playOn(ctx, [](Context& x) { noteRecognitionExercise(x, 10); });
    const auto& tones = device.tones;
    ASSERT_EQ(tones.size(), 6u + 6u + 6u);  // the question, the clicks, the correction
    // Starts of the question and of the correction. Tones 6 to 11 are left out, since the script
    // and not the exercise sets when the clicks come.
    for (size_t first : {0u, 12u})
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(tones[first + k].frequency_hz, kNoteFrequencies_hz[a.question[k]]) << first << " " << k;
            // The tolerance allows the lateness of a single wait, 0.004 s. If it added up, the
            // sixth note would be about 5 * 0.004 = 0.02 s late and fail.
            EXPECT_NEAR(tones[first + k].start_s - tones[first].start_s, 1.0 * k, 0.0045) << first << " " << k;
        }
}

TEST(NoteRecognitionAnswer, StartWhileAnsweringReplaysAndForgetsTheErrors) {
    // A wrong first note, then START: the same notes again; then a right answer scores.
    const double seed = 8;
    const auto q = expectedQuestion(seed, playableNotes(2), 3);
    std::string script = kStart + waitFor(3) + clickNote((q[0] + 1) % 10) + "shot wrong\n" + click(kHighStartButton) +
                         "shot replaying\n" + waitFor(3);
    for (int j : q) script += clickNote(j);
    script += "wait 0.5\nend\n";
    ListeningRun run(script, 2, seed);
    EXPECT_EQ(run.ctx->state.correctCount, 1);
    EXPECT_EQ(boxColour(run.shot("wrong"), 1), 4);
    EXPECT_EQ(boxColour(run.shot("replaying"), 1), kBackground);  // the row is put back
    EXPECT_EQ(cells(run.shot("replaying"), 23, 16, 8), " ECOUTE ");
    std::vector<double> played;
    for (const auto& t : run.device.tones)
        if (t.length_s > 3 * kTick) played.push_back(t.frequency_hz);
    const auto& hz = kNoteFrequencies_hz;
    const std::vector<double> twice = {double(hz[q[0]]), double(hz[q[1]]), double(hz[q[2]]),
                                       double(hz[q[0]]), double(hz[q[1]]), double(hz[q[2]])};
    EXPECT_EQ(played, twice);
}

TEST(NoteRecognitionReference, PlaysTheAInEveryWaitingState) {
    const double seed = 4;
    const auto q = expectedQuestion(seed, playableNotes(1), 2);
    // Prompt: a click on the button; waiting to answer and answering: Enter on it.
    const std::string script = "wait 0.5\nclick 225 314\nshot prompt\n" + kStart + waitFor(2) +
                               "move 225 314\nwait 0.1\nkey Enter\nwait 0.5\n" + clickNote(q[0]) +
                               "move 225 314\nwait 0.1\nkey Enter\nwait 0.5\n" + clickNote(q[1]) + "wait 0.5\nend\n";
    ListeningRun run(script, 1, seed);
    EXPECT_EQ(run.ctx->state.correctCount, 1);
    int references = 0;
    for (const auto& t : run.device.tones) {
        if (t.frequency_hz != 440 || std::abs(t.length_s - 2 * kTick) > 1e-6) continue;
        ++references;
    }
    EXPECT_EQ(references, 3);
    EXPECT_EQ(cells(run.shot("prompt"), 23, 16, 8), " DEPART ");
    EXPECT_EQ(cells(run.shot("prompt"), 23, 28, 3), "LA ");
}

// One press of the reference button plays the A once, however long it is held, in each
// waiting state.
struct ReferenceHoldCase {
    const char* name;
    bool started, answering;  // START clicked before; the first note answered before
    // 0.1 s lets go just before the tone of about 0.11 s is over; 0.5 s holds on long after it,
    // when a button read again would sound a second time.
    double hold_s;
};

class NoteRecognitionReferenceHold : public testing::TestWithParam<ReferenceHoldCase> {};

TEST_P(NoteRecognitionReferenceHold, PlaysTheAOncePerPress) {
    const auto& c = GetParam();
    const double seed = 4;
    const auto q = expectedQuestion(seed, playableNotes(1), 2);
    std::string script = c.started ? kStart + waitFor(2.5) : "wait 0.5\n";
    if (c.answering) script += clickNote(q[0]);
    const double press_s = c.answering ? 3.4 : c.started ? 3.2 : 0.5;
    script += "move 225 314\ndown left\n" + waitFor(c.hold_s) + "up left\nwait 0.5\nshot after\nend\n";
    ListeningRun run(script, 1, seed);
    int references = 0;
    for (const auto& t : run.tonesFrom(press_s))
        references += t.frequency_hz == 440 && std::abs(t.length_s - 2 * kTick) < 1e-6;
    EXPECT_EQ(references, 1);
    EXPECT_EQ(run.tonesFrom(press_s).size(), 1u);
    // The exercise still waits where it was.
    EXPECT_EQ(cells(run.shot("after"), 23, 16, 8), c.started ? " ?BIS?? " : " DEPART ");
    EXPECT_EQ(boxColour(run.shot("after"), 1), c.answering ? 2 : kBackground);
}

INSTANTIATE_TEST_SUITE_P(States, NoteRecognitionReferenceHold,
                         testing::Values(ReferenceHoldCase{"prompt_click", false, false, 0.1},
                                         ReferenceHoldCase{"prompt_held", false, false, 0.5},
                                         ReferenceHoldCase{"waiting_click", true, false, 0.1},
                                         ReferenceHoldCase{"waiting_held", true, false, 0.5},
                                         ReferenceHoldCase{"answering_click", true, true, 0.1},
                                         ReferenceHoldCase{"answering_held", true, true, 0.5}),
                         [](const testing::TestParamInfo<ReferenceHoldCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NoteRecognitionLeaving, QuitWhileAnsweringCountsNothingAndPutsTheRowBack) {
    const double seed = 6;
    const auto q = expectedQuestion(seed, playableNotes(4), 4);
    ListeningRun run(kStart + waitFor(4) + clickNote(q[0]) + click(kHighQuitButton) + "wait 1\n", 4, seed);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.ctx->state.correctCount, 0);
    const Page& page = run.ctx->platform.pages[0];
    EXPECT_EQ(boxColour(page, 1), kBackground);
    EXPECT_EQ(cells(page, 25, 1, 5), "█████");  // no score: the background shows
}

TEST(NoteRecognitionLeaving, TestModeStopsAfterTheCountShowingTheScore) {
    const auto a = answerScript(9, 10, {}, "wait 3\nend\n");
    ListeningRun run(a.script, 10, 9, true, 1);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.ctx->state.correctCount, 1);
    const Page& page = run.ctx->platform.pages[0];
    EXPECT_EQ(cells(page, 25, 1, 5), " 1/1 ");
    EXPECT_EQ(cells(page, 23, 5, 6), " QUIT ");
    EXPECT_EQ(cells(page, 23, 28, 3), std::string(" ") + "CDEFGABCDE"[a.question.back()] + " ");
    EXPECT_EQ(a.question.size(), 6u);
}

TEST(NoteRecognitionFromTheMenu, FifthRowOpensItAndQuitGoesBack) {
    HeadlessOptions options;
    options.seed = 8;
    // The boxes are counted from 1 in menuLevelBox, so the tenth is the one labelled 9. The 7 s
    // wait after START covers six notes at one a second.
    options.script = "wait 0.5\n" + click(kTitleScreen) + "wait 0.5\n" + click(menuLevelBox(5, 10)) +
                     "wait 0.5\nshot exercise\n" + click(kHighStartButton) + "wait 7\n" + click(kHighQuitButton) +
                     "wait 0.5\nshot menu\nend\n";
    const HeadlessResult result = runHeadless(options);
    ASSERT_EQ(result.shots.size(), 2u);
    // Level box 9 of the fifth row: all ten notes, six to a question.
    for (int j = 0; j < 10; ++j) EXPECT_EQ(pixel(result.shots[0].page, dotX(j), dotY(j)), 2) << j;
    EXPECT_EQ(cells(result.shots[0].page, 23, 16, 8), " DEPART ");
    int notes = 0;
    // Only tones of 4 ticks are counted, so sounds of another length do not matter.
    for (const auto& t : result.tones) notes += std::abs(t.length_s - 4 * kTick) < 1e-6;
    EXPECT_EQ(notes, 6);
    // Text row 10 is the menu's fifth row (2 * 4 + 2), so its name there shows that QUIT led back
    // to the menu.
    EXPECT_EQ(cells(result.shots[1].page, 10, 5, 7), " ECOUTE");
}

TEST(NoteRecognitionRobustness, ClicksAnywhereAtEveryLevel) {
    for (int level = 1; level <= 10; ++level) {
        ExerciseScene run(randomInputScript(static_cast<uint32_t>(level), 400), noteRecognitionExercise, level,
                          level);
        Scene& scene = run;
        Context& ctx = *scene.ctx;
        EXPECT_GE(ctx.state.correctCount, 0) << level;
        for (const auto& t : scene.device.tones) {
            const auto& hz = kNoteFrequencies_hz;
            const bool known = t.frequency_hz == 440 ||
                               std::find(hz.begin(), hz.end(), static_cast<int>(t.frequency_hz)) != hz.end();
            EXPECT_TRUE(known) << t.frequency_hz;
        }
    }
}

TEST(NoteRecognitionPictures, DrawnAtTheirPlacesAndTheMascotBlinks) {
    TempDir dir;
    const std::pair<int, int> images[] = {{5, 1}, {6, 6}, {25, 4}, {7, 13}};
    for (const auto& [slot, colour] : images)
        dir.write("KORVEX" + std::to_string(slot) + ".KVX", solidImageFile(20, 10, colour));
    ExerciseScene run("wait 1\nshot still\nwait 1.1\nshot blink\nwait 0.5\nshot after\nend\n",
                      noteRecognitionExercise, 1, 7, withPictures(dir.path(), {5, 6, 25, 7}));
    Scene& scene = run;
    ASSERT_EQ(scene.device.shots.size(), 3u);
    const Page& still = scene.device.shots[0].page;
    EXPECT_EQ(pixel(still, 0, 0), 1);
    EXPECT_EQ(pixel(still, 19, 9), 1);
    EXPECT_EQ(pixel(still, 270, 258), 6);
    EXPECT_EQ(pixel(still, 392, 48), 4);
    EXPECT_EQ(pixel(still, 411, 57), 4);
    EXPECT_EQ(pixel(still, 396, 46), kBackground);
    // Two seconds after the prompt the blink image covers the mascot for 0.2 s.
    const Page& blink = scene.device.shots[1].page;
    EXPECT_EQ(pixel(blink, 396, 46), 13);
    EXPECT_EQ(pixel(blink, 415, 55), 13);
    const Page& after = scene.device.shots[2].page;
    EXPECT_EQ(after, still);
}

// A click anywhere in a note's column of the staff answers that note: the columns are 38 px
// wide from x 14, so column j runs from x 14 + 38j to 51 + 38j, the last one stopping at the
// staff area's right edge, x 384; the click's y need only lie in the staff area, y 145 to 269.
// A click just outside the area answers nothing.
struct StaffClickCase {
    int x, y;
    int note;  // -1: no answer
};

std::vector<StaffClickCase> staffClickCases() {
    std::vector<StaffClickCase> cases;
    for (int j = 0; j < 10; ++j) {
        cases.push_back({14 + 38 * j, 200, j});
        cases.push_back({std::min(51 + 38 * j, 384), 200, j});
    }
    for (const StaffClickCase c :
         {StaffClickCase{33, 145, 0}, StaffClickCase{33, 269, 0}, StaffClickCase{375, 145, 9},
          StaffClickCase{375, 269, 9}, StaffClickCase{13, 200, -1}, StaffClickCase{385, 200, -1},
          StaffClickCase{33, 144, -1}, StaffClickCase{33, 270, -1}})
        cases.push_back(c);
    return cases;
}

class NoteRecognitionStaffClick : public testing::TestWithParam<StaffClickCase> {};

TEST_P(NoteRecognitionStaffClick, AnswersTheNoteOfItsColumn) {
    const StaffClickCase c = GetParam();
    const double seed = 3;
    const std::vector<int> question = expectedQuestion(seed, "3547081629", 4);
    const std::string script = kStart + waitFor(4.5) + "click " + std::to_string(c.x) + " " + std::to_string(c.y) +
                               "\nwait 0.3\nshot answered\nend\n";
    ListeningRun run(script, 9, seed);
    const auto tones = run.tonesFrom(0.5);
    const Page& page = run.shot("answered");
    if (c.note < 0) {
        EXPECT_EQ(tones.size(), question.size());
        EXPECT_EQ(boxColour(page, 1), kBackground);  // no answer row opened
        return;
    }
    // The note clicked sounds for a tick, its name shows in the reference button, and the first
    // box turns green when it is the first note of the question, red when not.
    ASSERT_EQ(tones.size(), question.size() + 1);
    EXPECT_EQ(tones.back().frequency_hz, kNoteFrequencies_hz[static_cast<size_t>(c.note)]);
    EXPECT_NEAR(tones.back().length_s, kTick, 1e-6);
    EXPECT_EQ(cells(page, 23, 28, 3), kFrenchNoteNames[c.note]);
    EXPECT_EQ(boxColour(page, 1), question[0] == c.note ? 2 : 4);
    EXPECT_EQ(boxColour(page, 2), 0);  // the next box waits
}

// GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
INSTANTIATE_TEST_SUITE_P(ColumnEdges, NoteRecognitionStaffClick, testing::ValuesIn(staffClickCases()),
                         [](const testing::TestParamInfo<StaffClickCase>& info) {
                             return "x" + std::to_string(info.param.x) + "_y" + std::to_string(info.param.y);
                         });
#pragma GCC diagnostic pop

}  // namespace
