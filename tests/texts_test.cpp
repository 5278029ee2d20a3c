// The texts of every language: each fits its place and shows in code page 437; the language is
// chosen by --lang, else by config.KVX; German as a German music teacher writes it.
#include <gtest/gtest.h>

#include <string>

#include "exercises/intervals.h"
#include "exercises/key_signatures.h"
#include "scene.h"
#include "shown_texts.h"
#include "platform/font.h"
#include "platform/texts.h"
#include "screen_reading.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

const char* nameOf(Language language) {
    switch (language) {
        case Language::French: return "French";
        case Language::English: return "English";
        case Language::German: return "German";
    }
    return "?";
}

TEST(Texts, EveryShownTextFitsItsCellAndCodePage437) {
    for (Language language : kLanguages) {
        int count = 0;
        forEachShownText(textsOf(language), [&](std::string_view text, size_t width, std::string_view what) {
            ++count;
            const std::u32string characters = decodeUtf8(text);
            EXPECT_LE(characters.size(), width) << nameOf(language) << " " << what << " '" << text << "'";
            for (char32_t c : characters)
                EXPECT_GE(unicodeToCp437(c), 0) << nameOf(language) << " " << what << " '" << text << "' U+" << std::hex
                                                << static_cast<uint32_t>(c);
        });
        EXPECT_GT(count, 150) << nameOf(language);
    }
}

// The texts that stand in a list or over one another keep one width within a language, so
// that a highlight, or a label that replaces another, covers the same cells.
TEST(Texts, ListsKeepOneWidthInEachLanguage) {
    for (Language language : kLanguages) {
        const Texts& t = textsOf(language);
        for (const auto* keys : {&t.majorKeys, &t.minorKeys})
            for (const auto& key : *keys) EXPECT_EQ(cellCount(key.text), cellCount((*keys)[0].text)) << nameOf(language);
        for (const auto& note : t.noteNames) EXPECT_EQ(cellCount(note.text), 3u) << nameOf(language);
    }
    const Texts& de = kGermanTexts;
    for (const auto* label : {&de.actionStart, &de.actionPlaying, &de.actionReplay}) EXPECT_EQ(cellCount(label->text), 8u);
    EXPECT_EQ(cellCount(de.quit.text), 6u);
    EXPECT_EQ(cellCount(de.menuQuit.text), 6u);
}

TEST(Texts, LanguageCodes) {
    EXPECT_EQ(languageFromCode("fr"), Language::French);
    EXPECT_EQ(languageFromCode("EN"), Language::English);
    EXPECT_EQ(languageFromCode("De"), Language::German);
    EXPECT_EQ(languageFromCode("deu"), std::nullopt);
    EXPECT_EQ(languageFromCode(""), std::nullopt);
    for (Language language : kLanguages) EXPECT_EQ(languageFromCode(languageCode(language)), language);
}

TEST(Texts, FittedToCellsCountsCharactersNotBytes) {
    EXPECT_EQ(fittedToCells("TONHÖHE", 9), "TONHÖHE  ");
    EXPECT_EQ(fittedToCells("ÄÖÜßabc", 4), "ÄÖÜß");
    EXPECT_EQ(fittedToCells("", 2), "  ");
    EXPECT_EQ(paddedExerciseName("TONHÖHE"), " TONHÖHE" + std::string(9, ' '));
}

// ---- German as a music teacher writes it ----------------------------------------------------

TEST(GermanTexts, NoteNamesUseH) {
    const char* const names[] = {"C", "D", "E", "F", "G", "A", "H", "C", "D", "E"};
    for (int j = 0; j < 10; ++j) EXPECT_EQ(kGermanTexts.noteNames[static_cast<size_t>(j)].text, " " + std::string(names[j]) + " ");
    EXPECT_EQ(kGermanTexts.listeningLegend.text, " C   D   E   F   G   A   H   C   D   E  ");
}

TEST(GermanTexts, IntervalNames) {
    // The list's order: by kind (second .. octave), then by quality, narrowest first.
    // "verminderte" and "übermäßige" do not fit the list's columns beside every kind, so each is
    // shortened alike in every entry, as teachers write it on the board.
    const char* const names[kIntervalNames] = {
        "verm. Sekunde",  "kleine Sekunde", "große Sekunde", "überm. Sekunde",
        "verm. Terz",     "kleine Terz",    "große Terz",    "überm. Terz",
        "verm. Quarte",   "reine Quarte",   "überm. Quarte",
        "verm. Quinte",   "reine Quinte",   "überm. Quinte",
        "verm. Sexte",    "kleine Sexte",   "große Sexte",   "überm. Sexte",
        "verm. Septime",  "kleine Septime", "große Septime", "überm. Septime",
        "verm. Oktave",   "reine Oktave",   "überm. Oktave",
    };
    for (int entry = 1; entry <= kIntervalNames; ++entry)
        EXPECT_EQ(intervalLabel(entry, Language::German), names[entry - 1]) << entry;
}

TEST(GermanTexts, QuestionsAreCountedWithTheirPlural) {
    EXPECT_EQ(kGermanTexts.questionNoun(1), "Frage");
    EXPECT_EQ(kGermanTexts.questionNoun(0), "Fragen");
    EXPECT_EQ(kGermanTexts.questionNoun(2), "Fragen");
    EXPECT_EQ(kFrenchTexts.questionNoun(0), "question");  // French counts zero in the singular
    EXPECT_EQ(kFrenchTexts.questionNoun(2), "questions");
}

// ---- Choosing the language --------------------------------------------------------------

struct LanguageChoiceCase {
    const char* name;
    bool configPresent;
    std::string config;
    std::optional<Language> asked;  // --lang
    Language language;
};

class LanguageChoiceTest : public testing::TestWithParam<LanguageChoiceCase> {};

TEST_P(LanguageChoiceTest, AskedElseConfigurationFileElseFrench) {
    const LanguageChoiceCase& c = GetParam();
    TempDir dir;
    if (c.configPresent) dir.write("config.KVX", c.config);
    Scene scene("", dir.path());
    scene.ctx->options.languageAsked = c.asked;
    startUp(*scene.ctx, "", 1.0);
    EXPECT_EQ(currentLanguage(*scene.ctx), c.language);
    EXPECT_EQ(scene.ctx->state.englishMode, c.language == Language::English);
    EXPECT_EQ(scene.ctx->state.presentFlags[27], c.configPresent ? 1 : 0);  // the file, whatever it says
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    testing::Values(LanguageChoiceCase{"NoFile", false, "", std::nullopt, Language::French},
                    LanguageChoiceCase{"EmptyFile", true, "", std::nullopt, Language::English},
                    LanguageChoiceCase{"De", true, "de", std::nullopt, Language::German},
                    LanguageChoiceCase{"DeWithLineEnd", true, "de\r\nmore\n", std::nullopt, Language::German},
                    LanguageChoiceCase{"DeBlanksAndCapitals", true, " DE \n", std::nullopt, Language::German},
                    LanguageChoiceCase{"En", true, "en\n", std::nullopt, Language::English},
                    LanguageChoiceCase{"Fr", true, "fr\n", std::nullopt, Language::French},
                    LanguageChoiceCase{"OtherWord", true, "deutsch\n", std::nullopt, Language::English},
                    LanguageChoiceCase{"DeOnSecondLine", true, "\nde\n", std::nullopt, Language::English},
                    LanguageChoiceCase{"AskedGermanNoFile", false, "", Language::German, Language::German},
                    LanguageChoiceCase{"AskedFrenchOverEmptyFile", true, "", Language::French, Language::French},
                    LanguageChoiceCase{"AskedEnglishOverDe", true, "de", Language::English, Language::English}),
    [](const auto& info) { return std::string(info.param.name); });

// In German the title's worded pictures are files 29 (slot 2) and 28 (slot 3).
TEST(GermanPictures, SlotsTwoAndThreeStandForFiles29And28) {
    TempDir dir;
    dir.write("config.KVX", "de\n");
    for (const char* file : {"KORVEX2.KVX", "KORVEX3.KVX", "KORVEX27.KVX", "KORVEX28.KVX"})
        dir.write(file, solidImageFile(8, 2, 5));
    Scene scene("", dir.path());
    startUp(*scene.ctx, "", 1.0);
    EXPECT_EQ(scene.ctx->state.presentFlags[2], 0);  // file 29 is missing
    EXPECT_EQ(scene.ctx->state.presentFlags[3], 1);
    EXPECT_EQ(pixelAt(*scene.ctx, 100, 100), 5);  // file 28 drawn with XOR over black
}

// The menu in German, as the pupil reads it.
TEST(GermanScreens, MainMenu) {
    TempDir dir;
    Scene scene("wait 0.5\nshot menu\n", dir.path());
    scene.ctx->options.languageAsked = Language::German;
    startUp(*scene.ctx, "", 1.0);
    scene.play(runMainMenu);
    const Page& page = scene.device.shots.at(0).page;
    const char* const names[] = {" RHYTHMUS        ", " TONHÖHE         ", " TAKTSTRICHE     ", " FALSCHER TON    ",
                                 " NOTEN HÖREN     ", " TONARTEN        ", " INTERVALLE      "};
    for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(cells(page, 2 * v + 2, 5, 17), names[v]) << v;
        EXPECT_EQ(cells(page, 2 * v + 2, 61, 5), "Hilfe") << v;
    }
    std::string quit;
    for (int row = 5; row <= 10; ++row) quit += cells(page, row, 78, 1);
    EXPECT_EQ(quit, " ENDE ");
}

}  // namespace
