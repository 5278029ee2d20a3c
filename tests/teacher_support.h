#pragma once
// Helpers for the tests of the teacher's tests: files, and key sequences for the field editor
// (the temporary directory is test_support.h's, the text cells screen_reading.h's).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/exercise_frame.h"
#include "headless/script.h"
#include "headless/text_readback.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "scene.h"
#include "screen_reading.h"
#include "shell/startup.h"
#include "teacher/plan_runner.h"
#include "test_support.h"

inline std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Script steps for a key sequence: each character is one key, and <Home>, <End>, <Left>,
// <Right>, <Del>, <BS>, <Ins>, <Enter>, <Esc>, <Tab> name the others. Keys come 5 ms apart,
// so each is handled before the next arrives.
inline std::vector<ScriptStep> keySequence(std::string_view keys) {
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"<Home>", "Home"},    {"<End>", "End"},    {"<Left>", "Left"},   {"<Right>", "Right"}, {"<Del>", "Delete"},
        {"<BS>", "Backspace"}, {"<Ins>", "Insert"}, {"<Enter>", "Enter"}, {"<Esc>", "Escape"},  {"<Tab>", "Tab"},
    };
    std::vector<ScriptStep> steps;
    auto pause = [&] {
        ScriptStep w;
        w.kind = StepKind::Wait;
        w.seconds = 0.005;
        steps.push_back(w);
    };
    pause();
    for (size_t i = 0; i < keys.size();) {
        bool named = false;
        for (const auto& [token, name] : kNames) {
            if (keys.substr(i, token.size()) == token) {
                const auto parsed = parseScript("key " + std::string(name));
                steps.insert(steps.end(), parsed.begin(), parsed.end());
                i += token.size();
                named = true;
                break;
            }
        }
        if (!named) {
            ScriptStep k;
            k.kind = StepKind::Key;
            k.key = {true, static_cast<uint8_t>(keys[i]), 0};
            steps.push_back(k);
            ++i;
        }
        pause();
    }
    return steps;
}

// Stands in for an exercise: shows what it was called with, then asks testQuestionCount
// questions, each answered by a click: left of x = 320 right, else wrong; a click below
// y = 300 is its QUIT.
template <int Code>
inline void clickingExercise(Context& ctx, int level) {
    ProgramState& s = ctx.state;
    clearScreen(ctx);
    printAt(ctx, 1, 1,
            std::string("EXERCISE ") + static_cast<char>('A' + Code - 1) + " LEVEL " + std::to_string(level) +
                " MODE " + std::to_string(s.testMode) + " QUESTIONS " + std::to_string(s.testQuestionCount) +
                " RIGHT " + std::to_string(s.correctCount));
    for (int asked = 0; asked != s.testQuestionCount;) {
        showPointer(ctx);
        waitForRelease(ctx);
        do pollInput(ctx);
        while (!leftButtonAlone(ctx));
        hidePointer(ctx);
        if (s.pointer.y > 300) return;
        if (s.pointer.x < 320) ++s.correctCount;
        ++asked;
    }
}

inline constexpr ExerciseTable kClickingExercises = {
    nullptr,
    clickingExercise<1>,
    clickingExercise<2>,
    clickingExercise<3>,
    clickingExercise<4>,
    clickingExercise<5>,
    clickingExercise<6>,
    clickingExercise<7>,
};

// Stands in for an exercise that the pupil answers at once: level - 1 right answers.
inline void scoringExercise(Context& ctx, int level) {
    ctx.state.correctCount = static_cast<int16_t>(level - 1);
}

inline constexpr ExerciseTable kScoringExercises = {
    nullptr,         scoringExercise, scoringExercise, scoringExercise,
    scoringExercise, scoringExercise, scoringExercise, scoringExercise,
};

// A teacher's test run by the runner after start-up with the command line given (no test file by
// default), in a directory.
struct RunnerScene : Scene {
    explicit RunnerScene(const std::string& script, const std::string& directory = ".", std::string_view tail = "")
        : Scene(script, directory) {
        startUp(*ctx, tail, 7.0);
        ctx->state.testMode = 1;
    }
    bool play(const TestPlan& plan, const ExerciseTable& exercises = kScoringExercises) {
        return Scene::play([&](Context& c) {
            pollInput(c);  // the script's first steps (a button held from the start) happen now
            runTest(c, plan, exercises);
        });
    }
};
