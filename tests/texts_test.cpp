// The texts of every language: each fits its place and shows in code page 437 (an accented
// capital that the code page lacks as its letter); the language is
// chosen by --lang, else by config.KVX; German as a German music teacher writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise_test_support.h"
#include "exercises/exercises.h"
#include "exercises/intervals.h"
#include "exercises/key_signatures.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/texts.h"
#include "scene.h"
#include "screen_reading.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shown_texts.h"
#include "test_support.h"

namespace {

const char* nameOf(Language language) {
    switch (language) {
        case Language::French: return "French";
        case Language::English: return "English";
        case Language::German: return "German";
        case Language::Spanish: return "Spanish";
        case Language::Italian: return "Italian";
        case Language::Dutch: return "Dutch";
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
                EXPECT_GE(shownCp437(c), 0) << nameOf(language) << " " << what << " '" << text << "' U+" << std::hex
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
            for (const auto& key : *keys)
                EXPECT_EQ(cellCount(key.text), cellCount((*keys)[0].text)) << nameOf(language);
        for (const auto& note : t.noteNames) EXPECT_EQ(cellCount(note.text), 3u) << nameOf(language);
    }
    const Texts& de = kGermanTexts;
    for (const auto* label : {&de.actionStart, &de.actionPlaying, &de.actionReplay})
        EXPECT_EQ(cellCount(label->text), 8u);
    EXPECT_EQ(cellCount(de.quit.text), 6u);
    EXPECT_EQ(cellCount(de.menuQuit.text), 6u);
}

TEST(Texts, LanguageCodes) {
    EXPECT_EQ(languageFromCode("fr"), Language::French);
    EXPECT_EQ(languageFromCode("EN"), Language::English);
    EXPECT_EQ(languageFromCode("De"), Language::German);
    EXPECT_EQ(languageFromCode("es"), Language::Spanish);
    EXPECT_EQ(languageFromCode("IT"), Language::Italian);
    EXPECT_EQ(languageFromCode("nL"), Language::Dutch);
    EXPECT_EQ(languageFromCode("nld"), std::nullopt);
    EXPECT_EQ(languageFromCode("pt"), std::nullopt);
    EXPECT_EQ(languageFromCode("deu"), std::nullopt);
    EXPECT_EQ(languageFromCode(""), std::nullopt);
    for (Language language : kLanguages) EXPECT_EQ(languageFromCode(languageCode(language)), language);
}

TEST(Texts, FittedToCellsCountsCharactersNotBytes) {
    // TONHÖHE has 7 characters in 8 bytes, so 9 cells need two blanks; counting bytes would add
    // only one.
    EXPECT_EQ(fittedToCells("TONHÖHE", 9), "TONHÖHE  ");
    // The four characters kept are eight bytes long; a cut after four bytes would leave only ÄÖ.
    EXPECT_EQ(fittedToCells("ÄÖÜßabc", 4), "ÄÖÜß");
    EXPECT_EQ(fittedToCells("", 2), "  ");
    // One blank, 7 characters and 9 blanks make the 17 cells of an exercise name.
    EXPECT_EQ(paddedExerciseName("TONHÖHE"), " TONHÖHE" + std::string(9, ' '));
}

// ---- German as a music teacher writes it ----------------------------------------------------

TEST(GermanTexts, NoteNamesUseH) {
    const char* const names[] = {"C", "D", "E", "F", "G", "A", "H", "C", "D", "E"};
    // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(kGermanTexts.noteNames[static_cast<size_t>(j)].text, " " + std::string(names[j]) + " ");
#pragma GCC diagnostic pop
    EXPECT_EQ(kGermanTexts.listeningLegend.text, " C   D   E   F   G   A   H   C   D   E  ");
}

TEST(GermanTexts, IntervalNames) {
    // The list's order: by kind (second .. octave), then by quality, narrowest first.
    // "verminderte" and "übermäßige" do not fit the list's columns beside every kind, so each is
    // shortened alike in every entry, as teachers write it on the board.
    const char* const names[kIntervalNames] = {
        "verm. Sekunde", "kleine Sekunde", "große Sekunde", "überm. Sekunde", "verm. Terz",
        "kleine Terz",   "große Terz",     "überm. Terz",   "verm. Quarte",   "reine Quarte",
        "überm. Quarte", "verm. Quinte",   "reine Quinte",  "überm. Quinte",  "verm. Sexte",
        "kleine Sexte",  "große Sexte",    "überm. Sexte",  "verm. Septime",  "kleine Septime",
        "große Septime", "überm. Septime", "verm. Oktave",  "reine Oktave",   "überm. Oktave",
    };
    for (int entry = 1; entry <= kIntervalNames; ++entry)
        EXPECT_EQ(intervalLabel(entry, Language::German), names[entry - 1]) << entry;
}

// The languages differ at zero, so one shared test for the plural would not do: German has "0
// Fragen", French "0 question".
TEST(GermanTexts, QuestionsAreCountedWithTheirPlural) {
    EXPECT_EQ(kGermanTexts.questionNoun(1), "Frage");
    EXPECT_EQ(kGermanTexts.questionNoun(0), "Fragen");
    EXPECT_EQ(kGermanTexts.questionNoun(2), "Fragen");
    EXPECT_EQ(kFrenchTexts.questionNoun(0), "question");  // French counts zero in the singular
    EXPECT_EQ(kFrenchTexts.questionNoun(2), "questions");
}

// ---- Spanish, Italian and Dutch as their music teachers write them --------------------------

struct TeacherTexts {
    const char* name;
    Language language;
    // C4 .. E5 as the listening exercise names them, written by each country's teachers.
    const char* notes[10];
    // The kinds of the list (second .. octave), the qualities (diminished, minor, major,
    // augmented, perfect), and whether the quality stands before the kind.
    const char* kinds[7];
    const char* diminished;
    const char* minorQuality;
    const char* majorQuality;
    const char* augmented;
    const char* perfect;
    bool qualityFirst;
    const char* one;   // a count of 1 question
    const char* many;  // a count of 0, 2 or more
};

constexpr TeacherTexts kTeacherTexts[] = {
    // Spanish: "quinta justa", "cuarta aumentada"; "disminuida" shortened alike in every entry
    // (the list's first columns hold 17 cells: "segunda disminuida" has 18).
    {"Spanish",
     Language::Spanish,
     {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "Do", "Re", "Mi"},
     {"segunda", "tercera", "cuarta", "quinta", "sexta", "séptima", "octava"},
     "dism.",
     "menor",
     "mayor",
     "aumentada",
     "justa",
     false,
     "pregunta",
     "preguntas"},
    // Italian: "quinta giusta", "quarta eccedente", "settima diminuita".
    {"Italian",
     Language::Italian,
     {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "Do", "Re", "Mi"},
     {"seconda", "terza", "quarta", "quinta", "sesta", "settima", "ottava"},
     "diminuita",
     "minore",
     "maggiore",
     "eccedente",
     "giusta",
     false,
     "domanda",
     "domande"},
    // Dutch: "kleine terts", "reine kwint"; "verminderde" and "overmatige" shortened alike
    // ("verminderde secunde" has 19 cells).
    {"Dutch",
     Language::Dutch,
     {"C", "D", "E", "F", "G", "A", "B", "C", "D", "E"},
     {"secunde", "terts", "kwart", "kwint", "sext", "septiem", "octaaf"},
     "verm.",
     "kleine",
     "grote",
     "overm.",
     "reine",
     true,
     "vraag",
     "vragen"},
};

class TeacherTextsTest : public testing::TestWithParam<TeacherTexts> {};

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

TEST_P(TeacherTextsTest, NoteNames) {
    const TeacherTexts& p = GetParam();
    const Texts& t = textsOf(p.language);
    std::string legend;
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(trimmed(t.noteNames[static_cast<size_t>(j)].text), p.notes[j]) << j;
        legend += fittedToCells(" " + std::string(p.notes[j]), 4);
    }
    EXPECT_EQ(t.listeningLegend.text, legend);
    EXPECT_EQ(trimmed(t.referenceButton.text), p.notes[5]);  // the reference tone is A
    EXPECT_EQ(trimmed(t.referencePrompt.text), p.notes[5]);
}

// The list's order: by kind (second .. octave), then by quality, narrowest first; the fourth,
// fifth and octave are perfect, the others minor and major.
TEST_P(TeacherTextsTest, IntervalNames) {
    const TeacherTexts& p = GetParam();
    int entry = 0;
    for (int kind = 0; kind < 7; ++kind) {
        const bool perfect = kind == 2 || kind == 3 || kind == 6;
        std::vector<const char*> qualities = {p.diminished};
        if (perfect) qualities.push_back(p.perfect);
        else qualities.insert(qualities.end(), {p.minorQuality, p.majorQuality});
        qualities.push_back(p.augmented);
        for (const char* quality : qualities) {
            ++entry;
            const std::string expected = p.qualityFirst ? std::string(quality) + " " + p.kinds[kind]
                                                        : std::string(p.kinds[kind]) + " " + quality;
            EXPECT_EQ(intervalLabel(entry, p.language), expected) << "entry " << entry;
        }
    }
    EXPECT_EQ(entry, kIntervalNames);
}

// The list on the intervals screen: entry e at text row 1 + r, column 3 + 18c (c = (e - 1) div
// 9, r = e - 9c), each as the theory above names it.
TEST_P(TeacherTextsTest, IntervalListOnTheScreen) {
    const TeacherTexts& p = GetParam();
    Scene scene("wait 0.5\nshot list\n");
    scene.ctx->language = p.language;
    prepareExercise(scene, 1);
    scene.play([](Context& c) { intervalsExercise(c, 1); });
    ASSERT_EQ(scene.device.shots.size(), 1u);
    const Page& page = scene.device.shots[0].page;
    for (int entry = 1; entry <= kIntervalNames; ++entry) {
        const std::string name(intervalLabel(entry, p.language));
        const int c = (entry - 1) / 9, r = entry - 9 * c;
        EXPECT_EQ(cells(page, 1 + r, 3 + 18 * c, static_cast<int>(cellCount(name))), name) << "entry " << entry;
    }
}

TEST_P(TeacherTextsTest, QuestionsAreCountedWithTheirPlural) {
    const TeacherTexts& p = GetParam();
    const Texts& t = textsOf(p.language);
    EXPECT_EQ(t.questionNoun(1), p.one);
    for (int count : {0, 2, 5, 99}) EXPECT_EQ(t.questionNoun(count), p.many) << count;
}

// The exercise screens' buttons keep the widths of their places in every language.
TEST_P(TeacherTextsTest, ButtonsKeepTheirWidths) {
    const Texts& t = textsOf(GetParam().language);
    for (const auto* label : {&t.actionStart, &t.actionPlaying, &t.actionReplay, &t.listeningStart})
        EXPECT_EQ(cellCount(label->text), 8u) << label->text;
    EXPECT_EQ(cellCount(t.quit.text), 6u);
    EXPECT_EQ(cellCount(t.menuQuit.text), 6u);
    for (const auto* button : {&t.planStart, &t.planSave, &t.planQuit})
        EXPECT_EQ(cellCount(button->text), 9u) << button->text;
    EXPECT_EQ(cellCount(t.yes.text), cellCount(t.no.text));
}

INSTANTIATE_TEST_SUITE_P(Languages, TeacherTextsTest, testing::ValuesIn(kTeacherTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The accented capitals that code page 437 lacks show as their letter, never as a missing
// glyph: Spanish "SÍ" and Italian "SÌ" are drawn "SI", Italian "TONALITÀ" "TONALITA"; the
// accented capitals the code page has (É Ñ Ü) and the small letters keep their accents.
TEST(ShownText, AccentedCapitalsWithoutAGlyphShowAsTheirLetter) {
    EXPECT_EQ(toShownCp437("SÍ"), "SI");
    EXPECT_EQ(toShownCp437("SÌ"), "SI");
    EXPECT_EQ(toShownCp437("TONALITÀ"), "TONALITA");
    EXPECT_EQ(toShownCp437("ÁÉÍÓÚ ÀÈÌÒÙ"), "A\x90IOU AEIOU");
    EXPECT_EQ(toShownCp437("Ñ ñ é è à ò ù ì í ó ú á ë ï"),
              "\xA5 \xA4 \x82 \x8A \x85 \x95 \x97 \x8D \xA1 \xA2 \xA3 \xA0 \x89 \x8B");
    EXPECT_EQ(toShownCp437("¿SALIR?"), "\xA8SALIR?");
    EXPECT_EQ(toShownCp437("l’ora"), "l'ora");
    EXPECT_EQ(toShownCp437("€"), "?");  // a character with no form at all
    EXPECT_EQ(toCp437("SÍ"), "S?");     // the code page's own conversion keeps its rule
}

TEST(ShownText, TheScreenDrawsTheNearestForm) {
    for (Language language : {Language::Spanish, Language::Italian}) {
        TempDir dir;
        Scene scene("wait 0.5\nshot menu\n", dir.path());
        scene.ctx->options.languageAsked = language;
        startUp(*scene.ctx, "", 1.0);
        printAt(*scene.ctx, 20, 1, textsOf(language).yes.text);
        EXPECT_EQ(cells(scene.ctx->platform.pages[0], 20, 1, 5), " SI  ") << nameOf(language);
    }
}

// The menu in each language, as the pupil reads it: the names, the help boxes, QUIT down its
// button (the names shown as the screen draws them).
struct MenuCase {
    Language language;
    const char* names[7];
    const char* help;
    const char* quit;
};

class MenuInEveryLanguage : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuInEveryLanguage, AsThePupilReadsIt) {
    const MenuCase& c = GetParam();
    TempDir dir;
    Scene scene("wait 0.5\nshot menu\n", dir.path());
    scene.ctx->options.languageAsked = c.language;
    startUp(*scene.ctx, "", 1.0);
    scene.play(runMainMenu);
    const Page& page = scene.device.shots.at(0).page;
    for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(cells(page, 2 * v + 2, 5, 17), fittedToCells(" " + std::string(c.names[v]), 17)) << v;
        EXPECT_EQ(cells(page, 2 * v + 2, 61, cellCount(c.help)), c.help) << v;
    }
    std::string quit;
    for (int row = 5; row <= 10; ++row) quit += cells(page, row, 78, 1);
    EXPECT_EQ(quit, c.quit);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MenuInEveryLanguage,
    testing::Values(
        MenuCase{Language::Spanish,
                 {"RITMO", "ALTURA", "BARRAS DE COMPAS", "NOTA FALSA", "DICTADO", "TONALIDADES", "INTERVALOS"},
                 "Ayuda",
                 " SALIR"},
        MenuCase{Language::Italian,
                 {"RITMO", "ALTEZZE", "STANGHETTE", "NOTA SBAGLIATA", "DETTATO", "TONALITA", "INTERVALLI"},
                 "Aiuto",
                 " ESCI "},
        MenuCase{Language::Dutch,
                 {"RITME", "TOONHOOGTE", "MAATSTREPEN", "FOUTE NOOT", "DICTEE", "TOONSOORTEN", "INTERVALLEN"},
                 "Hulp",
                 " STOP "}),
    [](const auto& info) { return std::string(nameOf(info.param.language)); });

// ---- Choosing the language --------------------------------------------------------------

struct LanguageChoiceCase {
    const char* name;
    // Kept apart from the contents because a missing file and an empty one differ: the first gives
    // French, the second English.
    bool configPresent;
    std::string config;
    // No value means that the option was not given, and the configuration file decides.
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
                    LanguageChoiceCase{"AskedEnglishOverDe", true, "de", Language::English, Language::English},
                    LanguageChoiceCase{"Es", true, "es\n", std::nullopt, Language::Spanish},
                    LanguageChoiceCase{"ItWithLineEnd", true, "it\r\nvoice soft\r\n", std::nullopt,
                                       Language::Italian},
                    LanguageChoiceCase{"NlCapitals", true, "NL\n", std::nullopt, Language::Dutch},
                    LanguageChoiceCase{"OtherWordEspanol", true, "español\n", std::nullopt, Language::English},
                    LanguageChoiceCase{"NlOnSecondLine", true, "\nnl\n", std::nullopt, Language::English},
                    LanguageChoiceCase{"AskedSpanishNoFile", false, "", Language::Spanish, Language::Spanish},
                    LanguageChoiceCase{"AskedItalianOverNl", true, "nl\n", Language::Italian, Language::Italian},
                    LanguageChoiceCase{"AskedDutchOverEmptyFile", true, "", Language::Dutch, Language::Dutch}),
    [](const auto& info) { return std::string(info.param.name); });

// In German the title's worded pictures are files 29 (slot 2) and 28 (slot 3).
TEST(GermanPictures, SlotsTwoAndThreeStandForFiles29And28) {
    // Files 2 and 3 serve these slots in French and file 27 serves slot 2 in English. They are
    // present here to show that German does not fall back on them when file 29 is missing.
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
