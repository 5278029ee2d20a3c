// A START held through the playing of a question starts that one playing: the answer is read
// from a new press, so the held button neither replays the question nor answers it.

#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "exercises/exercises.h"

namespace {

struct HeldStartCase {
    const char* name;
    void (*exercise)(Context&, int);
    int startY;  // inside the exercise's START button (x 105..198)
};

void PrintTo(const HeldStartCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldStart : public testing::TestWithParam<HeldStartCase> {};

TEST_P(HeldStart, PlaysOnceAndWaitsForANewPress) {
    const auto& c = GetParam();
    const std::string start = "move 150 " + std::to_string(c.startY) + "\n";
    // The same question both times: once clicked, once held for 10 s, longer than its playing.
    ExerciseScene clicked(timedScript({{0.5, start + "down left"}, {0.6, "up left"}, {12.0, "shot after"}}),
                          c.exercise, 1, 3);
    ExerciseScene held(timedScript({{0.5, start + "down left"}, {10.5, "up left"}, {12.0, "shot after"}}), c.exercise,
                       1, 3);
    ASSERT_FALSE(clicked.device.tones.empty());
    EXPECT_EQ(held.device.tones.size(), clicked.device.tones.size()) << "the held press replayed";
    EXPECT_TRUE(held.shot("after") == clicked.shot("after"));
    EXPECT_EQ(held.ctx->state.correctCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Exercises, HeldStart,
                         testing::Values(HeldStartCase{"rhythm", rhythmExercise, 313},
                                         HeldStartCase{"pitch_contour", pitchContourExercise, 328},
                                         HeldStartCase{"notes_by_ear", noteRecognitionExercise, 314}),
                         [](const testing::TestParamInfo<HeldStartCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
