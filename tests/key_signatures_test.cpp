#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "screen_reading.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/key_signatures.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"
#include "screen_places.h"

namespace {

// Pixels of the colour in text cells (row, column .. column + width - 1), 1-based cells.
int colourInCells(const Context& ctx, int row, int column, int width, int colour) {
    return countColour(ctx, 8 * (column - 1), 14 * (row - 1), 8 * (column - 1 + width) - 1, 14 * row - 1, colour);
}

// The questions a run with this seed will ask: the lists it shuffles at entry, then the keys.
struct Prediction {
    KeyLists lists;
    std::vector<int> keys;
};

Prediction predict(double seed, int level, int questions) {
    Scene scratch;
    seedRandom(*scratch.ctx, seed);
    const KeyLevel params = keyLevel(level);
    Prediction p;
    p.lists = shuffleKeyLists(*scratch.ctx, params);
    for (int q = 0; q < questions; ++q) p.keys.push_back(params.firstKey + randomBelow(*scratch.ctx, params.count));
    return p;
}

int rowOf(const std::array<int16_t, 16>& column, int key) {
    for (int row = 1; row < 16; ++row)
        if (column[static_cast<size_t>(row)] == key) return row;
    return 0;
}

// A point inside the list row (1..15) of the major (text column 11) or minor (21) list.
std::string at(bool minor, int row) {
    std::ostringstream s;
    s << 8 * (minor ? 21 : 11) + 4 << ' ' << 14 * (row + 4) + 7;
    return s.str();
}

// Heights on the signature staff: F5 on the top line (y 30) down to E4 on the bottom one (y 110).
int noteHeight(const std::string& note) {
    static const std::map<std::string, int> heights = {{"G5", 20}, {"F5", 30}, {"E5", 40}, {"D5", 50},  {"C5", 60},
                                                       {"B4", 70}, {"A4", 80}, {"G4", 90}, {"F4", 100}, {"E4", 110}};
    return heights.at(note);
}

struct SignatureCase {
    int key;
    std::vector<std::string> notes;  // where the signs stand, in writing order
    bool sharps;
};

class KeySignaturePositions : public testing::TestWithParam<SignatureCase> {};

TEST_P(KeySignaturePositions, SignsStandOnTheirNotes) {
    const SignatureCase c = GetParam();
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 15);
    drawKeySignature(ctx, c.key);
    // The staff: five blue lines.
    for (int y = 30; y <= 110; y += 20) EXPECT_EQ(pixelAt(ctx, 630, y), 9) << y;
    int x = 470;
    for (const std::string& note : c.notes) {
        const int h = noteHeight(note);
        if (c.sharps) {
            const int y = h + 18;  // the anchor of a sharp on this note
            // Left upright from y - 33 to y + 5, the right one 3 px higher; both 3 px wide.
            EXPECT_EQ(pixelAt(ctx, x + 5, y - 33), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 5, y - 34), 4) << note;
            EXPECT_EQ(pixelAt(ctx, x + 5, y + 5), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 5, y + 6), 4) << note;
            EXPECT_EQ(pixelAt(ctx, x + 19, y - 36), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 19, y - 37), 4) << note;
            EXPECT_EQ(pixelAt(ctx, x + 19, y + 2), 4) << note;
            // The strokes rise to the right: 3 px thick at their left end.
            EXPECT_EQ(countColour(ctx, x, y - 26, x, y - 2, 4), 6) << note;
        } else {
            const int y = h - 3;  // the flat's belly is centred here
            EXPECT_EQ(pixelAt(ctx, x + 1, y - 24), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 1, y - 25), 4) << note;
            EXPECT_EQ(pixelAt(ctx, x + 1, y + 14), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 1, y + 15), 4) << note;
            // The belly's top arc crosses the middle of the small ellipse 6 px above the centre.
            EXPECT_EQ(pixelAt(ctx, x + 11, y - 6), 4) << note;
            EXPECT_NE(pixelAt(ctx, x + 11, y - 3), 4) << note;
        }
        x += 22;
    }
    // Nothing red beyond the last sign, and nothing outside the signature area.
    EXPECT_EQ(countColour(ctx, x + 4, 0, 639, 349, 4), 0);
    EXPECT_EQ(countColour(ctx, 0, 113, 639, 349, 4), 0);
    EXPECT_EQ(countColour(ctx, 0, 0, 469, 349, 4), 0);
}

const std::vector<std::string> kSharps = {"F5", "C5", "G5", "D5", "A4", "E5", "B4"};
const std::vector<std::string> kFlats = {"B4", "E5", "A4", "D5", "G4", "C5", "F4"};

std::vector<SignatureCase> signatureCases() {
    std::vector<SignatureCase> cases;
    cases.push_back({1, {}, false});
    for (int k = 2; k <= 8; ++k) cases.push_back({k, {kSharps.begin(), kSharps.begin() + (k - 1)}, true});
    for (int k = 9; k <= 15; ++k) cases.push_back({k, {kFlats.begin(), kFlats.begin() + (k - 8)}, false});
    cases.push_back({16, {}, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKeys, KeySignaturePositions, testing::ValuesIn(signatureCases()),
                         [](const auto& info) { return "key" + std::to_string(info.param.key); });

// The names of the sixteen keys (1: no signature, 2..8: one to seven sharps, 9..15: one to seven
// flats, 16: no signature), major and relative minor, as each language writes them in the
// lists, blanks included. One table a language.
struct KeyNameTable {
    const char* language;
    Language spoken;
    const char* names[16][2];  // {major, minor} of keys 1..16
};

constexpr KeyNameTable kEnglishKeyNames = {"English",
                                           Language::English,
                                           {
                                               {"C  ", "A  "},
                                               {"G  ", "E  "},
                                               {"D  ", "B  "},
                                               {"A  ", "F #"},
                                               {"E  ", "C #"},
                                               {"B  ", "G #"},
                                               {"F #", "D #"},
                                               {"C #", "A #"},
                                               {"F  ", "D  "},
                                               {"B b", "G  "},
                                               {"E b", "C  "},
                                               {"A b", "F  "},
                                               {"D b", "B b"},
                                               {"G b", "E b"},
                                               {"C b", "A b"},
                                               {"C  ", "A  "},
                                           }};

constexpr KeyNameTable kFrenchKeyNames = {"French",
                                          Language::French,
                                          {
                                              {"DO   ", "LA   "},
                                              {"SOL  ", "MI   "},
                                              {"RE   ", "SI   "},
                                              {"LA   ", "FA # "},
                                              {"MI   ", "DO # "},
                                              {"SI   ", "SOL #"},
                                              {"FA # ", "RE # "},
                                              {"DO # ", "LA # "},
                                              {"FA   ", "RE   "},
                                              {"SI b ", "SOL  "},
                                              {"MI b ", "DO   "},
                                              {"LA b ", "FA   "},
                                              {"RE b ", "SI b "},
                                              {"SOL b", "MI b "},
                                              {"DO b ", "LA b "},
                                              {"DO   ", "LA   "},
                                          }};

// German names its keys as its teachers do: B for B flat, H for B, -is for a sharp, -es for a
// flat, capitals for major and small letters for minor; each list padded to its longest name.
constexpr KeyNameTable kGermanKeyNames = {"German",
                                          Language::German,
                                          {
                                              {"C-Dur  ", "a-Moll  "},
                                              {"G-Dur  ", "e-Moll  "},
                                              {"D-Dur  ", "h-Moll  "},
                                              {"A-Dur  ", "fis-Moll"},
                                              {"E-Dur  ", "cis-Moll"},
                                              {"H-Dur  ", "gis-Moll"},
                                              {"Fis-Dur", "dis-Moll"},
                                              {"Cis-Dur", "ais-Moll"},
                                              {"F-Dur  ", "d-Moll  "},
                                              {"B-Dur  ", "g-Moll  "},
                                              {"Es-Dur ", "c-Moll  "},
                                              {"As-Dur ", "f-Moll  "},
                                              {"Des-Dur", "b-Moll  "},
                                              {"Ges-Dur", "es-Moll "},
                                              {"Ces-Dur", "as-Moll "},
                                              {"C-Dur  ", "a-Moll  "},
                                          }};

class KeySignatureNames : public testing::TestWithParam<KeyNameTable> {};

TEST_P(KeySignatureNames, AllSixteenMajorAndMinor) {
    const KeyNameTable& table = GetParam();
    for (int key = 1; key <= 16; ++key) {
        EXPECT_EQ(majorKeyName(table.spoken, key), table.names[key - 1][0]) << "key " << key;
        EXPECT_EQ(minorKeyName(table.spoken, key), table.names[key - 1][1]) << "key " << key;
    }
    EXPECT_EQ(majorKeyName(table.spoken, 0), "");
    EXPECT_EQ(minorKeyName(table.spoken, 17), "");
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, KeySignatureNames,
                         testing::Values(kEnglishKeyNames, kFrenchKeyNames, kGermanKeyNames),
                         [](const auto& info) { return std::string(info.param.language); });

// The tonic of a key from its signature, by the circle of fifths: each sharp moves the major
// tonic a fifth up (four letters, seven semitones), each flat a fifth down; the relative minor
// lies a major sixth above (five letters, nine semitones). Letters 0..6 stand for C D E F G A B.
struct Tonic {
    int letter;
    int accidental;  // +1 sharp, -1 flat
};

Tonic tonicOf(int key, bool minor) {
    constexpr int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
    const int fifths = key >= 2 && key <= 8 ? key - 1 : key >= 9 && key <= 15 ? -(key - 8) : 0;
    int letter = ((4 * fifths) % 7 + 7) % 7;
    int pitch = ((7 * fifths) % 12 + 12) % 12;
    if (minor) {
        letter = (letter + 5) % 7;
        pitch = (pitch + 9) % 12;
    }
    int accidental = pitch - kNatural[letter];
    if (accidental > 6) accidental -= 12;
    if (accidental < -6) accidental += 12;
    return {letter, accidental};
}

std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Spanish and Italian teachers name the tonic in solfège, its sharp '#' and its flat 'b' after
// it, a capital for major and a small letter for minor, and M or m for the mode: "Fa# M",
// "sib m".
std::string solfegeKeyName(int key, bool minor) {
    constexpr const char* kSyllables[7] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
    const Tonic t = tonicOf(key, minor);
    std::string name = kSyllables[t.letter];
    if (minor) name[0] = static_cast<char>(name[0] - 'A' + 'a');
    if (t.accidental > 0) name += "#";
    if (t.accidental < 0) name += "b";
    return name + (minor ? " m" : " M");
}

// Dutch teachers name the tonic by its letter (B for B), -is for a sharp and -es for a flat,
// A and E keeping one vowel ("as", "es"); a capital for major, a small letter for minor.
std::string dutchKeyName(int key, bool minor) {
    constexpr char kLetters[7] = {'c', 'd', 'e', 'f', 'g', 'a', 'b'};
    const Tonic t = tonicOf(key, minor);
    std::string name(1, kLetters[t.letter]);
    if (t.accidental > 0) name += "is";
    if (t.accidental < 0) name += (name == "a" || name == "e") ? "s" : "es";
    if (!minor) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

struct TheoryKeyNames {
    const char* language;
    Language spoken;
    std::string (*name)(int key, bool minor);
};

class KeyNamesFromTheory : public testing::TestWithParam<TheoryKeyNames> {};

TEST_P(KeyNamesFromTheory, AllSixteenMajorAndMinor) {
    const TheoryKeyNames& p = GetParam();
    for (int key = 1; key <= 16; ++key) {
        EXPECT_EQ(withoutTrailingBlanks(majorKeyName(p.spoken, key)), p.name(key, false)) << "key " << key;
        EXPECT_EQ(withoutTrailingBlanks(minorKeyName(p.spoken, key)), p.name(key, true)) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, KeyNamesFromTheory,
                         testing::Values(TheoryKeyNames{"Spanish", Language::Spanish, solfegeKeyName},
                                         TheoryKeyNames{"Italian", Language::Italian, solfegeKeyName},
                                         TheoryKeyNames{"Dutch", Language::Dutch, dutchKeyName}),
                         [](const auto& info) { return std::string(info.param.language); });

// A few keys spelled out, as a Spanish, Italian or Dutch teacher writes them on the board.
TEST(KeyNamesFromTheory, SpelledOut) {
    EXPECT_EQ(solfegeKeyName(3, false), "Re M");    // two sharps: D major
    EXPECT_EQ(solfegeKeyName(13, true), "sib m");   // five flats: B flat minor
    EXPECT_EQ(solfegeKeyName(6, true), "sol# m");   // five sharps: G sharp minor
    EXPECT_EQ(solfegeKeyName(15, false), "Dob M");  // seven flats: C flat major
    EXPECT_EQ(dutchKeyName(7, false), "Fis");       // six sharps: F sharp major
    EXPECT_EQ(dutchKeyName(13, true), "bes");       // five flats: B flat minor
    EXPECT_EQ(dutchKeyName(11, false), "Es");       // three flats: E flat major
    EXPECT_EQ(dutchKeyName(15, true), "as");        // seven flats: A flat minor
    EXPECT_EQ(dutchKeyName(6, false), "B");         // five sharps: B major
}

struct LevelCase {
    int level;
    bool major, minor;
    int first, last;
};

class KeyLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(KeyLevels, ListsHoldTheLevelsKeysOnce) {
    const LevelCase c = GetParam();
    const KeyLevel params = keyLevel(c.level);
    EXPECT_EQ(params.major, c.major);
    EXPECT_EQ(params.minor, c.minor);
    Scene scene;
    seedRandom(*scene.ctx, 3);
    const KeyLists lists = shuffleKeyLists(*scene.ctx, params);
    const int n = c.last - c.first + 1;
    for (const auto* column : {&lists.major, &lists.minor}) {
        const bool inUse = column == &lists.major ? c.major : c.minor;
        std::multiset<int> keys;
        for (int row = 1; row < 16; ++row) {
            const int key = (*column)[static_cast<size_t>(row)];
            if (row > n || !inUse) EXPECT_EQ(key, 0) << row;
            else keys.insert(key);
        }
        std::multiset<int> expected;
        if (inUse)
            for (int k = c.first; k <= c.last; ++k) expected.insert(k);
        EXPECT_EQ(keys, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, KeyLevels,
                         testing::Values(LevelCase{1, true, false, 1, 8}, LevelCase{2, true, false, 9, 16},
                                         LevelCase{3, false, true, 1, 8}, LevelCase{4, false, true, 9, 16},
                                         LevelCase{5, true, false, 1, 15}, LevelCase{6, false, true, 1, 15},
                                         LevelCase{7, true, true, 1, 8}, LevelCase{8, true, true, 9, 16},
                                         LevelCase{9, true, true, 1, 15}, LevelCase{10, true, true, 1, 15}));

TEST(KeySignatureExercise, RightThenWrongClickInOneColumn) {
    const double seed = 11;
    const Prediction p = predict(seed, 1, 2);
    const int right1 = rowOf(p.lists.major, p.keys[0]);
    const int wrong2 = rowOf(p.lists.major, p.keys[1]) % 8 + 1;
    const std::string script = "wait 0.2\nclick " + at(false, right1) +
                               "\nwait 0.5\nshot after1\n"
                               "move " +
                               at(true, 1) +
                               "\nwait 0.2\nshot minorPointed\n"
                               "click " +
                               at(false, wrong2) + "\nwait 3\nshot after2\nwait 0.5\n";
    ExerciseScene run(script, keySignatureExercise, 1, seed);
    Scene& scene = run;
    Context& ctx = *scene.ctx;
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(ctx.state.correctCount, 1);
    const auto& tones = scene.device.tones;
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones[0].frequency_hz, 600);
    EXPECT_TRUE(isSweep(tones, 1));
    ASSERT_EQ(scene.device.shots.size(), 3u);
    EXPECT_EQ(cells(scene.device.shots[0].page, 24, 40, 5), " 1/1 ");
    EXPECT_EQ(cells(scene.device.shots[2].page, 24, 40, 5), " 1/2 ");
    // In a major-only level the minor column stays empty: pointing at it prints nothing.
    const Page& pointed = scene.device.shots[1].page;
    for (int y = 70; y < 14 * 13; ++y)
        for (int x = 152; x < 224; ++x) ASSERT_EQ(pointed[y * 640 + x], 15) << x << "," << y;
}

TEST(KeySignatureExercise, BothColumnsMustBeRight) {
    const double seed = 5;
    const Prediction p = predict(seed, 7, 2);
    const int major1 = rowOf(p.lists.major, p.keys[0]);
    const int minor1 = rowOf(p.lists.minor, p.keys[0]);
    const int wrongMinor1 = minor1 % 8 + 1;
    const int major2 = rowOf(p.lists.major, p.keys[1]);
    const int minor2 = rowOf(p.lists.minor, p.keys[1]);
    // Question 1: right major, wrong minor. Question 2: both right.
    const std::string script = "wait 0.2\nmove " + at(false, major1) + "\nwait 0.1\nmove 300 200\nwait 0.1\nclick " +
                               at(true, wrongMinor1) + "\nwait 1\nshot correction\nwait 2\nmove " + at(true, minor2) +
                               "\nwait 0.1\nclick " + at(false, major2) + "\nwait 0.5\n";
    ExerciseScene run(script, keySignatureExercise, 7, seed, inTestMode(2));
    Scene& scene = run;
    Context& ctx = *scene.ctx;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(ctx.state.correctCount, 1);
    const auto& tones = scene.device.tones;
    EXPECT_TRUE(isSweep(tones, 0));
    ASSERT_EQ(tones.size(), 18u);
    EXPECT_EQ(tones[17].frequency_hz, 600);
    // The correction: both right rows green, the pupil's wrong minor row back to white.
    ASSERT_EQ(scene.device.shots.size(), 1u);
    Scene view;
    view.ctx->platform.pages[0] = scene.device.shots[0].page;
    EXPECT_GT(colourInCells(*view.ctx, major1 + 5, 11, 5, 10), 0);
    EXPECT_GT(colourInCells(*view.ctx, minor1 + 5, 21, 5, 10), 0);
    EXPECT_EQ(colourInCells(*view.ctx, wrongMinor1 + 5, 21, 5, 10), 0);
    EXPECT_GT(colourInCells(*view.ctx, wrongMinor1 + 5, 21, 5, 15), 0);
    // Exactly two rows are green.
    EXPECT_EQ(countColour(*view.ctx, 0, 0, 639, 349, 10),
              colourInCells(*view.ctx, major1 + 5, 11, 5, 10) + colourInCells(*view.ctx, minor1 + 5, 21, 5, 10));
}

TEST(KeySignatureExercise, ColumnNotPointedAtInThisQuestionIsWrong) {
    // Both columns: only the major row is pointed at, the click lands outside the lists.
    {
        const double seed = 5;
        const Prediction p = predict(seed, 7, 1);
        const std::string script = "wait 0.2\nclick " + at(false, rowOf(p.lists.major, p.keys[0])) + "\nwait 3\n";
        ExerciseScene run(script, keySignatureExercise, 7, seed, inTestMode(1));
        Scene& scene = run;
        // The first click already validates (it lands on a row): the minor column was never pointed at.
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(scene.ctx->state.correctCount, 0);
        EXPECT_TRUE(isSweep(scene.device.tones, 0));
    }
    // A row chosen in the last question does not answer this one, even for the same key. The
    // pointer leaves the row before the button comes up, so it never points in question 2.
    double seed = 1;
    Prediction p = predict(seed, 1, 2);
    while (p.keys[0] != p.keys[1]) p = predict(++seed, 1, 2);
    const std::string script = "wait 0.2\nmove " + at(false, rowOf(p.lists.major, p.keys[0])) +
                               "\ndown\nwait 0.1\nmove 300 200\nwait 0.1\nup\nwait 0.5\nclick 300 200\nwait 3\n";
    ExerciseScene run(script, keySignatureExercise, 1, seed, inTestMode(2));
    Scene& scene = run;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 1);
    EXPECT_EQ(scene.device.tones[0].frequency_hz, 600);
    EXPECT_TRUE(isSweep(scene.device.tones, 1));
}

TEST(KeySignatureExercise, QuitEndsWithoutCounting) {
    const double seed = 2;
    const Prediction p = predict(seed, 9, 1);
    const std::string script = "wait 0.2\nmove " + at(false, rowOf(p.lists.major, p.keys[0])) + "\nwait 0.1\nmove " +
                               at(true, rowOf(p.lists.minor, p.keys[0])) + "\nwait 0.1\n" + click(kQuitButton) +
                               "wait 0.5\n";
    ExerciseScene run(script, keySignatureExercise, 9, seed);
    Scene& scene = run;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
    EXPECT_TRUE(scene.device.tones.empty());
}

TEST(KeySignatureExercise, ListsKeepTheirOrderAcrossQuestions) {
    const double seed = 8;
    const std::string script = "wait 0.2\nshot q1\nclick 300 200\nwait 3\nshot q2\nclick 300 200\nwait 3\nshot q3\n";
    ExerciseScene run(script, keySignatureExercise, 10, seed, inLanguage(true));
    Scene& scene = run;
    ASSERT_EQ(scene.device.shots.size(), 3u);
    const Prediction p = predict(seed, 10, 1);
    for (const auto& shot : scene.device.shots) {
        EXPECT_EQ(cells(shot.page, 4, 10, 8), " MAJOR  ");
        EXPECT_EQ(cells(shot.page, 4, 20, 8), " MINOR  ");
        for (int row = 1; row <= 15; ++row) {
            const size_t r = static_cast<size_t>(row);
            const auto& names = kEnglishKeyNames.names;
            // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            EXPECT_EQ(cells(shot.page, row + 5, 10, 5), " " + std::string(names[p.lists.major[r] - 1][0]) + " ")
                << shot.name;
            EXPECT_EQ(cells(shot.page, row + 5, 20, 5), " " + std::string(names[p.lists.minor[r] - 1][1]) + " ")
                << shot.name;
#pragma GCC diagnostic pop
        }
    }
}

// A list's name as read from its cells: up to the white beyond its band (read as full blocks),
// without the band's blanks.
std::string shownName(const std::string& cellsRead) {
    return withoutTrailingBlanks(cellsRead.substr(0, cellsRead.find("\u2588")));
}

// The lists on the screen in Spanish, Italian and Dutch: the headings, and every row's name as
// each country's teachers write the key (the names from the circle of fifths above).
TEST_P(KeyNamesFromTheory, ShownInTheLists) {
    const TheoryKeyNames& t = GetParam();
    const double seed = 8;
    Scene scene("wait 0.2\nshot list\n");
    scene.ctx->language = t.spoken;
    prepareExercise(scene, seed);
    scene.play([](Context& c) { keySignatureExercise(c, 10); });
    ASSERT_EQ(scene.device.shots.size(), 1u);
    const Page& page = scene.device.shots[0].page;
    const std::string headings = t.spoken == Language::Dutch     ? " GROOT   KLEIN  "
                                 : t.spoken == Language::Spanish ? " MAYOR   MENOR  "
                                                                 : "MAGGIORE MINORE ";
    EXPECT_EQ(cells(page, 4, 10, 8) + cells(page, 4, 20, 8), headings);
    const Prediction p = predict(seed, 10, 1);
    for (int row = 1; row <= 15; ++row) {
        const size_t r = static_cast<size_t>(row);
        EXPECT_EQ(shownName(cells(page, row + 5, 11, 7)), t.name(p.lists.major[r], false)) << "row " << row;
        EXPECT_EQ(shownName(cells(page, row + 5, 21, 7)), t.name(p.lists.minor[r], true)) << "row " << row;
    }
}

// The table's right rule (x = 224) bounds the minor list in every language, the longest names
// ("dis-Moll") included: no name's band reaches the white beyond it.
TEST(KeySignatureExercise, MinorListStopsAtTheTablesRule) {
    for (Language language : kLanguages) {
        Scene scene("wait 0.2\nshot list\n");
        scene.ctx->language = language;
        prepareExercise(scene, 8);
        scene.play([](Context& c) { keySignatureExercise(c, 10); });
        ASSERT_EQ(scene.device.shots.size(), 1u);
        const Page& page = scene.device.shots[0].page;
        for (int y = 5 * 14; y < 20 * 14; ++y)
            for (int x = 225; x < 240; ++x)
                ASSERT_EQ(page[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)], 15)
                    << "x " << x << " y " << y << " language " << static_cast<int>(language);
    }
}

// A list row answers from the first to the last pixel of its text cells: the major list's cells
// are text columns 10 to 17 counted from 0 (x 80 to 143), the minor list's 20 to 27 (x 160 to
// 223), and list row i is text row i + 4 counted from 0 (y 14i + 56 to 14i + 69).
struct KeyRowEdgeCase {
    int level;
    bool minor;
    int row;  // the right answer's row the seed is looked for by
};

void PrintTo(const KeyRowEdgeCase& c, std::ostream* os) {
    *os << "level " << c.level << (c.minor ? " minor" : " major") << " row " << c.row;
}

class KeyRowEdges : public testing::TestWithParam<KeyRowEdgeCase> {};

TEST_P(KeyRowEdges, FirstAndLastPixelsOfTheRightRowAnswerIt) {
    const KeyRowEdgeCase c = GetParam();
    double seed = 1;
    auto rightRow = [&](double s) {
        const Prediction p = predict(s, c.level, 1);
        return rowOf(c.minor ? p.lists.minor : p.lists.major, p.keys[0]);
    };
    while (rightRow(seed) != c.row) ++seed;
    const int left = c.minor ? 160 : 80, right = left + 63;
    const int top = 14 * c.row + 56, bottom = top + 13;
    struct Probe {
        int x, y;
        bool right;
    };
    // Beside the row: the cell left of the list, the one right of it, the row above, the row below.
    const Probe probes[] = {{left, top, true},           {right, top, true},
                            {left, bottom, true},        {right, bottom, true},
                            {left - 1, top + 7, false},  {right + 1, top + 7, false},
                            {left + 30, top - 1, false}, {left + 30, bottom + 1, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::string script = "wait 0.2\nclick " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                   "\nwait 3\n";  // a wrong answer shows the right row for 2 s
        ExerciseScene run(script, keySignatureExercise, c.level, seed);
        const Scene& scene = run;
        EXPECT_EQ(scene.ctx->state.correctCount, p.right ? 1 : 0);
        ASSERT_FALSE(scene.device.tones.empty());
        EXPECT_EQ(scene.device.tones[0].frequency_hz, p.right ? 600 : 100);
        EXPECT_EQ(cellText(*scene.ctx, 24, 40, 5), p.right ? " 1/1 " : " 0/1 ");
    }
}

// Pointing at the right row, then past the list's first or last row or beside it, then
// validating away from the lists, answers with the right row: what lies outside the list
// chooses nothing.
TEST_P(KeyRowEdges, PointingOutsideTheListKeepsTheChoice) {
    const KeyRowEdgeCase c = GetParam();
    double seed = 1;
    auto rightRow = [&](double s) {
        const Prediction p = predict(s, c.level, 1);
        return rowOf(c.minor ? p.lists.minor : p.lists.major, p.keys[0]);
    };
    while (rightRow(seed) != c.row) ++seed;
    const int n = (c.level <= 4 || c.level == 7 || c.level == 8) ? 8 : 15;
    const int left = c.minor ? 160 : 80;
    const int chosenY = 14 * c.row + 63;
    for (const auto& [x, y] : {std::pair{left + 30, 69}, std::pair{left + 30, 14 * n + 70},
                               std::pair{left - 1, chosenY}, std::pair{left + 64, chosenY}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const std::string script = "wait 0.2\nmove " + std::to_string(left + 30) + " " + std::to_string(chosenY) +
                                   "\nwait 0.1\nmove " + std::to_string(x) + " " + std::to_string(y) +
                                   "\nwait 0.1\nclick 600 250\nwait 3\n";
        ExerciseScene run(script, keySignatureExercise, c.level, seed);
        EXPECT_EQ(run.ctx->state.correctCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ListEdges, KeyRowEdges,
                         testing::Values(KeyRowEdgeCase{1, false, 1}, KeyRowEdgeCase{1, false, 8},
                                         KeyRowEdgeCase{3, true, 1}, KeyRowEdgeCase{4, true, 8},
                                         KeyRowEdgeCase{5, false, 15}, KeyRowEdgeCase{6, true, 15},
                                         KeyRowEdgeCase{2, false, 4}));

}  // namespace
