/*
 * Drives the help pages of the menu with scripted input and checks what they draw, when they close
 * and what they leave behind. Most tests build a HelpScene, which starts the program and sets the
 * menu choice, then call play, which runs showHelp until it returns or the script runs out. They
 * then read either a shot taken while the help was open or the live page in the scene's context. A
 * test that compares before and after must therefore copy the page before calling play. One test
 * goes through runHeadless instead, so that the real menu opens each help.
 */
#include <gtest/gtest.h>

#include "screen_reading.h"

#include <string>

#include "headless/text_readback.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"
#include "shell/help.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

// Pads to n screen columns, not n bytes: the text is decoded first, so "é" counts as one although
// it takes two bytes in UTF-8. Text longer than n is cut by the same resize, so
// padded("TONALITES", 4) gives "TONA".
std::string padded(const std::string& utf8, int n) {
    std::u32string text = decodeUtf8(utf8);
    text.resize(n, U' ');
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

// A started program in the language asked, whose menu is on the screen with the help box of
// the chosen row just clicked (menuChoice set); the script then drives the help.
struct HelpScene : Scene {
    TempDir dir;
    // The base Scene takes the script first; the options are then filled in before startUp runs,
    // and the menu choice is set after it, as the last thing before the help is played. The
    // int16_t cast holds each code used here, down to -110.
    HelpScene(int choice, const std::string& script, Language language = Language::French) : Scene(script) {
        ctx->options.directory = dir.path();
        ctx->options.languageAsked = language;
        startUp(*ctx, "", 1.0);
        ctx->state.menuChoice = static_cast<int16_t>(choice);
    }
    // Hides Scene::play so that tests need not name showHelp. True means that showHelp returned;
    // false means that the script ended while the help was still waiting. A test that leaves the
    // help open therefore expects false, and this is no failure.
    bool play() { return Scene::play(showHelp); }
};

// One help in one language. The first line is the heading, whose leading blank puts its first
// letter in column 4 while the other lines begin in column 3.
struct TextCase {
    const char* name;
    int choice;
    Language language;
    std::vector<const char*> lines;  // rows 2 onward, from column 3
};

class HelpTextTest : public testing::TestWithParam<TextCase> {};

// Each line clears columns 2..79 of its row, then shows its text from column 3; the row after
// the last line keeps the grey of the upper area.
TEST_P(HelpTextTest, LinesFromRowTwo) {
    const auto& c = GetParam();
    // The wait lets the help draw itself before the shot. Nothing in the script closes the help,
    // so play ends with the script and the live page still shows the help for the pixel checks
    // below.
    HelpScene help(c.choice, "wait 0.2\nshot help\n", c.language);
    EXPECT_FALSE(help.play());
    const Page& page = help.shot(0);
    int row = 2;
    // The 78 cells compared are the blank in column 2 and 77 more for columns 3 to 79. Padding the
    // expected line makes leftovers of the menu after a short line count as a failure.
    for (const char* line : c.lines) {
        // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        EXPECT_EQ(cells(page, row, 2, 78), " " + padded(line, 77)) << "row " << row;
#pragma GCC diagnostic pop
        // After the loop, row is the first one without text: three lines fill rows 2 to 4 and
        // leave 5.
        ++row;
    }
    // Cells are 8 by 14 pixels and counted from 1, so row r begins at y 14 * (r - 1) and adding 7
    // gives its middle. With three lines this is y 63, in row 5, and x 8 is the first pixel of
    // column 2.
    EXPECT_EQ(pixelAt(*help.ctx, 8, 14 * (row - 1) + 7), 7);
    // One row higher, on the last line of text: x 5 lies in column 1, which covers x 0 to 7. A
    // clear that began one column too early would turn this pixel black.
    EXPECT_EQ(pixelAt(*help.ctx, 5, 14 * (row - 2) + 7), 7);  // column 1 is never cleared
}

// The texts are compared character by character, unusual spellings included, so a wording changed
// in the program must be changed here too. The name of each case becomes part of the test's name,
// for which googletest wants unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Helps, HelpTextTest,
    testing::Values(
        TextCase{"rhythmFrench",
                 110,
                 Language::French,
                 {" RYTHME", "Reconnaître les rythmes entendus, puis cliquer sur la case correspondante.",
                  "Un rythme peut être rejoué par clic sur 'bis'."}},
        TextCase{"pitchFrench",
                 120,
                 Language::French,
                 {" HAUTEUR", "Reconnaître le 'mouvement' des hauteurs de sons entendus, parmi les",
                  "différents schémas proposés. Cliquer sur la case correspondante", "pour donner la solution."}},
        TextCase{"pitchEnglish",
                 120,
                 Language::English,
                 {" PITCH", "Recognize the 'move'of earing pitchs.", "Click on the true box to give the solution."}},
        TextCase{"wrongNoteFrench",
                 140,
                 Language::French,
                 {" FAUSSE MELODIE", "Trouver, dans la mélodie célèbre entendue, la note fausse. Pour",
                  "indiquer la bonne réponse, cliquer lorsque la note en question est",
                  "encadrée. Pour les niveaux 0 à 3, la note fausse est affichée sur",
                  "la partition. Pour les autres niveaux, la véritable note est inscrite."}},
        TextCase{"keysFrench",
                 160,
                 Language::French,
                 {" TONALITES", "Séléctionner dans la liste la tonalité correspondant à l'armure.",
                  "Dans certains exercices, indiquer à la fois la tonalité majeure et",
                  "mineure. (Attention: ne cliquer pour valider, que lorsque toutes les", "réponses sont données)"}},
        TextCase{"keysEnglish",
                 160,
                 Language::English,
                 {" TONALITIES", "Select in the list the tonality corresponding to the score.",
                  "In some exercices, indicate both MAJOR and MINOR.",
                  "(Clic only to validate after the both selections)"}},
        TextCase{"intervalsFrench",
                 170,
                 Language::French,
                 {" INTERVALLES", "Sélectionner dans la liste l'intervalle correspondant à la",
                  "partition (cette liste est restreinte selon les niveaux)"}},
        TextCase{"intervalsEnglish",
                 170,
                 Language::English,
                 {" INTERVALS", "Select the interval corresponding to the score."}},
        TextCase{"listeningEnglish",
                 150,
                 Language::English,
                 {" EARING", "Recognize the hearing notes, and click on them in order.",
                  "Depending on levels, only green notes are played."}},
        TextCase{"pitchGerman",
                 120,
                 Language::German,
                 {" TONHÖHE", "Den Verlauf der gehörten Tonhöhen unter den gezeigten Kurven erkennen",
                  "und das passende Kästchen anklicken."}},
        TextCase{"wrongNoteGerman",
                 140,
                 Language::German,
                 {" FALSCHER TON", "Den falschen Ton in der bekannten Melodie finden. Zum Antworten den Ton",
                  "anklicken, sobald er eingerahmt ist. In den Stufen 0 bis 3 steht der",
                  "falsche Ton in den Noten, in den anderen Stufen der richtige."}},
        TextCase{"intervalsGerman",
                 170,
                 Language::German,
                 {" INTERVALLE", "In der Liste das Intervall wählen, das in den Noten steht",
                  "(je nach Stufe sind nur einige Intervalle wählbar)."}},
        TextCase{"rhythmSpanish",
                 110,
                 Language::Spanish,
                 {" RITMO", "Reconocer el ritmo escuchado y hacer clic en la casilla que le corresponde.",
                  "Un clic en 'REPETIR' vuelve a tocar el ritmo."}},
        TextCase{"barLinesSpanish",
                 130,
                 Language::Spanish,
                 {" BARRAS DE COMPAS", "Completar la partitura con todas las barras de compás, sin omitir ninguna."}},
        TextCase{"keysSpanish",
                 160,
                 Language::Spanish,
                 {" TONALIDADES", "Señalar en la lista la tonalidad que corresponde a la armadura.",
                  "En algunos ejercicios, indicar a la vez la tonalidad mayor y la menor.",
                  "(Atención: validar con un clic solo cuando estén dadas todas las respuestas.)"}},
        TextCase{"pitchItalian",
                 120,
                 Language::Italian,
                 {" ALTEZZE", "Riconoscere l'andamento delle altezze ascoltate tra le curve disegnate",
                  "e fare clic sulla casella corrispondente."}},
        TextCase{"wrongNoteItalian",
                 140,
                 Language::Italian,
                 {" NOTA SBAGLIATA", "Trovare la nota sbagliata nella melodia conosciuta. Per rispondere, fare",
                  "clic sulla nota quando è incorniciata. Nei livelli da 0 a 3 la nota",
                  "sbagliata è scritta sulla partitura; negli altri livelli, la nota giusta."}},
        TextCase{"keysItalian",
                 160,
                 Language::Italian,
                 {" TONALITA", "Indicare nell'elenco la tonalità che corrisponde all'armatura di chiave.",
                  "In alcuni esercizi indicare insieme la tonalità maggiore e quella minore.",
                  "(Attenzione: fare clic per confermare solo dopo aver dato tutte le risposte.)"}},
        TextCase{"wrongNoteDutch",
                 140,
                 Language::Dutch,
                 {" FOUTE NOOT", "Zoek de foute noot in de bekende melodie. Klik om te antwoorden op de noot",
                  "zodra er een kader omheen staat. In niveau 0 tot 3 staat de foute noot in",
                  "de muziek, in de andere niveaus de juiste noot."}},
        TextCase{"listeningDutch",
                 150,
                 Language::Dutch,
                 {" DICTEE", "Herken de gehoorde noten en klik ze in de goede volgorde aan.",
                  "Afhankelijk van het niveau worden alleen de groene noten gespeeld."}},
        TextCase{"intervalsDutch",
                 170,
                 Language::Dutch,
                 {" INTERVALLEN", "Kies in de lijst het interval dat in de muziek staat",
                  "(afhankelijk van het niveau zijn maar enkele intervallen te kiezen)."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The labels expected in one legend, each at its text row and column, both counted from 1.
// Trailing blanks are part of a label: they state how wide its black strip must be.
struct LabelCase {
    const char* name;
    int choice;
    Language language;
    std::vector<std::tuple<int, int, const char*>> labels;  // row, column, text
};

class HelpLegendLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(HelpLegendLabelTest, LabelsAtTheirCells) {
    const auto& c = GetParam();
    HelpScene help(c.choice, "wait 0.2\nshot help\n", c.language);
    help.play();
    for (const auto& [row, column, text] : c.labels) {
        // Width in cells, which is the count of characters: "blanche pointée" is 16 bytes long but
        // takes 15 cells.
        const int n = static_cast<int>(decodeUtf8(text).size());
        // The comparison takes in the trailing blanks, but a blank cell reads the same whatever
        // its background, hence the pixel check as well. That one looks at the bottom right pixel
        // of the label's last cell: for 13 characters at column 3 in row 13, x is 8 * 15 - 1 = 119
        // and y is 14 * 13 - 1 = 181.
        EXPECT_EQ(cells(help.shot(0), row, column, n), text) << row << "," << column;
        // Cells are opaque: the label's trailing blanks are black cells on the white legend.
        EXPECT_EQ(pixelAt(*help.ctx, 8 * (column + n - 1) - 1, 14 * row - 1), 0) << row << "," << column;
    }
}

// A case may list only some of its legend's labels; those left out are not checked. The listening
// labels are one string of ten names, each four cells wide. That makes 32 pixels a name, the same
// step as between the note heads that the glyph test samples.
INSTANTIATE_TEST_SUITE_P(
    Legends, HelpLegendLabelTest,
    testing::Values(
        LabelCase{"rhythmFrench",
                  110,
                  Language::French,
                  {{13, 3, "triolet      "},
                   {13, 28, "1 temps"},
                   {15, 3, "double croche"},
                   {17, 3, "noire        "},
                   {19, 3, "blanche      "},
                   {19, 28, "2 temps"},
                   {21, 3, "soupir       "},
                   {21, 28, "1 temps"},
                   {23, 3, "demi-pause   "},
                   {23, 28, "2 temps"}}},
        LabelCase{"rhythmEnglish",
                  110,
                  Language::English,
                  {{13, 3, "triplet          "},
                   {15, 3, "double eighthnote"},
                   {17, 3, "quarter note     "},
                   {19, 3, "half note        "},
                   {19, 28, "2 tempo"},
                   {21, 3, "quarter-note rest"},
                   {23, 3, "half note rest   "},
                   {23, 28, "2 tempo"}}},
        LabelCase{"barLinesFrench",
                  130,
                  Language::French,
                  {{13, 3, "triolet      "},
                   {13, 37, "blanche pointée"},
                   {13, 62, "3 temps"},
                   {15, 37, "soupir         "},
                   {17, 37, "demi-pause     "},
                   {19, 37, "ronde          "},
                   {19, 62, "4 temps"}}},
        LabelCase{"barLinesEnglish",
                  130,
                  Language::English,
                  {{13, 37, "dotted half-note "},
                   {15, 37, "quarter-note rest"},
                   {17, 37, "half-note rest   "},
                   {17, 62, "2 tempo"},
                   {19, 37, "whole note       "},
                   {19, 28, "2 tempo"}}},
        LabelCase{"listeningFrench", 150, Language::French, {{21, 3, " DO  RE  MI  FA  SOL LA  SI  DO  RE  MI "}}},
        LabelCase{"listeningEnglish", 150, Language::English, {{21, 3, " C   D   E   F   G   A   B   C   D   E  "}}},
        LabelCase{"rhythmGerman",
                  110,
                  Language::German,
                  {{13, 3, "Achteltriole"},
                   {13, 28, "zählt 1"},
                   {15, 3, "zwei Achtel "},
                   {17, 3, "Viertelnote "},
                   {19, 3, "halbe Note  "},
                   {19, 28, "zählt 2"},
                   {21, 3, "Viertelpause"},
                   {23, 3, "halbe Pause "}}},
        LabelCase{"barLinesGerman",
                  130,
                  Language::German,
                  {{13, 3, "Achteltriole"},
                   {19, 3, "halbe Note  "},
                   {13, 37, "punkt. halbe Note"},
                   {13, 62, "zählt 3"},
                   {15, 37, "Viertelpause     "},
                   {17, 37, "halbe Pause      "},
                   {19, 37, "ganze Note       "},
                   {19, 62, "zählt 4"}}},
        LabelCase{"rhythmSpanish",
                  110,
                  Language::Spanish,
                  {{13, 3, "tresillo    "},
                   {13, 28, "vale 1"},
                   {15, 3, "dos corcheas"},
                   {17, 3, "negra       "},
                   {19, 3, "blanca      "},
                   {19, 28, "vale 2"},
                   {21, 3, "sil. de negra "},
                   {21, 28, "vale 1"},
                   {23, 3, "sil. de blanca"},
                   {23, 28, "vale 2"}}},
        LabelCase{"barLinesSpanish",
                  130,
                  Language::Spanish,
                  {{13, 37, "blanca con punto"},
                   {13, 62, "vale 3"},
                   {15, 37, "sil. de negra   "},
                   {17, 37, "sil. de blanca  "},
                   {19, 37, "redonda         "},
                   {19, 62, "vale 4"}}},
        LabelCase{"listeningSpanish", 150, Language::Spanish, {{21, 3, " Do  Re  Mi  Fa  Sol La  Si  Do  Re  Mi "}}},
        LabelCase{"rhythmItalian",
                  110,
                  Language::Italian,
                  {{13, 3, "terzina di crome"},
                   {13, 28, "1 tempo"},
                   {15, 3, "due crome       "},
                   {17, 3, "semiminima      "},
                   {19, 3, "minima          "},
                   {19, 28, "2 tempi"},
                   {21, 3, "pausa semiminima"},
                   {23, 3, "pausa minima    "},
                   {23, 28, "2 tempi"}}},
        LabelCase{"barLinesItalian",
                  130,
                  Language::Italian,
                  {{13, 37, "minima puntata  "},
                   {13, 62, "3 tempi"},
                   {15, 37, "pausa semiminima"},
                   {17, 37, "pausa minima    "},
                   {19, 37, "semibreve       "},
                   {19, 62, "4 tempi"}}},
        LabelCase{"rhythmDutch",
                  110,
                  Language::Dutch,
                  {{13, 3, "achtstentriool"},
                   {13, 28, "1 tel   "},
                   {15, 3, "twee achtsten "},
                   {17, 3, "kwartnoot     "},
                   {19, 3, "halve noot    "},
                   {19, 28, "2 tellen"},
                   {21, 3, "kwartrust "},
                   {23, 3, "halve rust"}}},
        LabelCase{"barLinesDutch",
                  130,
                  Language::Dutch,
                  {{13, 37, "gep. halve noot"},
                   {13, 62, "3 tellen"},
                   {15, 37, "kwartrust      "},
                   {17, 37, "halve rust     "},
                   {19, 37, "hele noot      "},
                   {19, 62, "4 tellen"}}},
        LabelCase{"listeningDutch", 150, Language::Dutch, {{21, 3, " C   D   E   F   G   A   B   C   D   E  "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The glyphs of each legend stand where their labels say, on the white area.
TEST(HelpLegend, GlyphsOnTheWhiteArea) {
    {
        // No shot is needed: the help stays open when the script ends, so the live page is read.
        // The glyphs sampled here at x 170 to 193 stand between the labels, which end by x 151 at
        // 17 characters from column 3, and the durations, which begin at column 28, x 216.
        HelpScene help(110, "wait 0.2\n");
        help.play();
        Context& ctx = *help.ctx;
        EXPECT_EQ(pixelAt(ctx, 10, 160), 15);
        EXPECT_EQ(pixelAt(ctx, 280, 330), 15);
        // The rest is a bar eleven pixels wide at least. The white pixel two rows above it,
        // checked next, shows that the bar does not reach up to y 311.
        for (int x = 170; x <= 180; ++x) EXPECT_EQ(pixelAt(ctx, x, 313), 0) << x;  // the half rest
        EXPECT_EQ(pixelAt(ctx, 170, 311), 15);
        EXPECT_EQ(pixelAt(ctx, 175, 285), 15);  // no glyph beside the row-21 label
        // Each sample at x 170 meets the left side of a note head, which is black for filled and
        // hollow heads alike. The two checks that follow look five pixels further right, inside
        // the head, to tell the quarter note from the half note.
        for (int y : {190, 215, 240, 265}) EXPECT_EQ(pixelAt(ctx, 170, y - 5), 0) << y;
        EXPECT_EQ(pixelAt(ctx, 175, 235), 0);   // the quarter note's head is filled
        EXPECT_EQ(pixelAt(ctx, 175, 260), 15);  // the half note's is not
        EXPECT_EQ(pixelAt(ctx, 193, 162), 0);   // the triplet's figure 3
    }
    {
        // This legend has a second block of labels from column 37. Its glyphs are sampled at x 450
        // to 470, in the gap between the labels, which end by x 423 at 17 characters, and the
        // durations at column 62, which begin at x 488.
        HelpScene help(130, "wait 0.2\n");
        help.play();
        Context& ctx = *help.ctx;
        EXPECT_EQ(pixelAt(ctx, 570, 280), 15);
        EXPECT_EQ(pixelAt(ctx, 470, 185), 0);                                      // the dot
        for (int y = 198; y <= 200; ++y) EXPECT_EQ(pixelAt(ctx, 455, y), 0) << y;  // quarter rest block
        EXPECT_EQ(pixelAt(ctx, 455, 238), 0);                                      // half rest
        EXPECT_EQ(pixelAt(ctx, 450, 260), 0);                                      // whole note's outline
        EXPECT_EQ(pixelAt(ctx, 455, 260), 15);                                     // and its hollow
    }
    {
        HelpScene help(150, "wait 0.2\n");
        help.play();
        Context& ctx = *help.ctx;
        EXPECT_EQ(pixelAt(ctx, 10, 170), 15);
        EXPECT_EQ(pixelAt(ctx, 348, 320), 15);
        // The five staff lines, ten pixels apart. Each runs from x 20 to x 338 at least and must
        // stop there, so the pixel at 339 is white again.
        for (int yy = 215; yy <= 255; yy += 10) {
            EXPECT_EQ(pixelAt(ctx, 20, yy), 0) << yy;
            EXPECT_EQ(pixelAt(ctx, 338, yy), 0) << yy;
            EXPECT_EQ(pixelAt(ctx, 339, yy), 15) << yy;
        }
        // Ten notes rise by 5 pixels each, half the distance between two staff lines, so they
        // stand in turn on lines and in spaces. The heads go from (29, 265) for j = 0 to (317,
        // 220) for j = 9; the stem's top is 5 pixels right of the head's centre and 15 above it.
        for (int j = 0; j < 10; ++j) {
            EXPECT_EQ(pixelAt(ctx, 32 * j + 29, 265 - 5 * j), 0) << j;       // the head's centre
            EXPECT_EQ(pixelAt(ctx, 32 * j + 34, 265 - 5 * j - 15), 0) << j;  // the stem's top
        }
        EXPECT_EQ(pixelAt(ctx, 21, 265), 15);  // C4 has no ledger line beside its head
    }
}

// The upper area turns grey down to the line at y 151, with the OK box drawn at its right.
TEST(HelpScreen, GreyUpperAreaAndOkBox) {
    HelpScene help(120, "wait 0.2\nshot help\n");
    // A copy, taken while the menu is still whole; the help draws on this same page.
    const Page before = help.ctx->platform.pages[0];
    help.play();
    Context& ctx = *help.ctx;
    EXPECT_EQ(pixelAt(ctx, 0, 0), 7);
    EXPECT_EQ(pixelAt(ctx, 639, 150), 7);
    // The line at y 151 is grey as well, so the untouched part of the screen begins at y 152,
    // where the loop below starts.
    EXPECT_EQ(pixelAt(ctx, 320, 151), 7);
    // Opposite corners, tested from both sides, fix the box: a black outline from (595, 120) to
    // (635, 144), one pixel thick at these corners, white inside and grey again from x 636. The
    // word OK in row 10, columns 77 and 78, covers x 608 to 623 and y 126 to 139, which is inside
    // it.
    EXPECT_EQ(pixelAt(ctx, 595, 120), 0);
    EXPECT_EQ(pixelAt(ctx, 596, 121), 15);
    EXPECT_EQ(pixelAt(ctx, 634, 143), 15);
    EXPECT_EQ(pixelAt(ctx, 635, 144), 0);
    EXPECT_EQ(pixelAt(ctx, 636, 144), 7);
    EXPECT_EQ(cells(help.shot(0), 10, 77, 2), "OK");
    // Help 120 has no legend, so below the grey area the menu must remain pixel for pixel. ASSERT
    // stops at the first difference, where EXPECT could report up to 198 * 640 = 126720 of them.
    for (int y = 152; y < 350; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(ctx.platform.pages[0][y * 640 + x], before[y * 640 + x]);
}

// A piece of script played on an open help, and whether it makes showHelp return.
struct CloseCase {
    const char* name;
    const char* script;  // starts while the help is shown, the menu's button already released
    bool closes;
};

class HelpCloseTest : public testing::TestWithParam<CloseCase> {};

TEST_P(HelpCloseTest, ClosesOnAFreshLeftClickOrEnter) {
    // The first wait has the help up and waiting before the input comes. The last one gives it
    // time to react, so that a false result means the input was ignored and not that the script
    // ended too soon.
    HelpScene help(130, std::string("wait 0.2\n") + GetParam().script + "\nwait 0.5\n");
    EXPECT_EQ(help.play(), GetParam().closes);
    if (GetParam().closes) {
        // Checked only for a closed help: one that is still waiting keeps the pointer shown, as
        // PointerPlacedAndShownWhileWaiting expects.
        EXPECT_FALSE(help.device.pointerVisible());
    }
}

// The place of a left click does not matter, on the OK box or off it. A left click made while the
// right button is down does not close the help, not even once the right button is released,
// whereas a finished right click does not spoil a later left click or Enter. A left press without
// its release gives false because the help returns only on the release.
INSTANTIATE_TEST_SUITE_P(
    Clicks, HelpCloseTest,
    testing::Values(CloseCase{"leftClickOnOk", "click 610 130", true},
                    CloseCase{"leftClickOutsideOk", "click 20 340", true},
                    CloseCase{"leftClickOnLegend", "click 200 200", true}, CloseCase{"enter", "key Enter", true},
                    CloseCase{"rightClick", "click 610 130 right", false},
                    CloseCase{"middleClick", "click 610 130 middle", false},
                    CloseCase{"rightThenLeft", "click 610 130 right\nwait 0.2\nclick 610 130", true},
                    CloseCase{"rightThenEnter", "click 300 300 right\nwait 0.2\nkey Enter", true},
                    CloseCase{"leftWhileRightHeld", "down right\nwait 0.1\nclick 300 300\nwait 0.1\nup right", false},
                    CloseCase{"otherKeys", "key Escape\nkey x\nkey Down", false},
                    CloseCase{"leftPressedNotReleased", "down left", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The help opened by a click that is still held: its release does not close the help.
TEST(HelpScreen, ButtonHeldFromTheMenuMustBeReleasedAndPressedAgain) {
    // There is no wait before the press, so the button is already down when the help starts to
    // look at it. The release at 0.3 s must leave the help open for the rest of the script.
    const char* opened = "down left\nwait 0.3\nup left\nwait 0.5\n";
    HelpScene held(110, opened);
    EXPECT_FALSE(held.play());
    // The same held button followed by a new click: the release has made the help ready for a
    // fresh press, and that one closes it.
    HelpScene again(110, std::string(opened) + "click 300 300\nwait 0.5\n");
    EXPECT_TRUE(again.play());
    // The help returns only once the closing click is released.
    HelpScene release(110, "wait 0.2\ndown left\nwait 0.4\nup left\nwait 2\n");
    // The press comes at 0.2 s and the release at 0.6 s, while the script would run on to 2.6 s. A
    // clock between 0.6 and 1.0 therefore shows that the help returned soon after the release,
    // neither at the press nor at the script's end.
    EXPECT_TRUE(release.play());
    EXPECT_GE(release.device.now_s(), 0.6);
    EXPECT_LT(release.device.now_s(), 1.0);
}

TEST(HelpScreen, PointerPlacedAndShownWhileWaiting) {
    // The script moves nothing and leaves the help open, so the place read below is the one the
    // help itself chose: two pixels left of the OK box's edge at x 595 and 20 above its top at y
    // 120.
    HelpScene help(160, "wait 0.2\n");
    EXPECT_FALSE(help.play());
    EXPECT_TRUE(help.device.pointerVisible());
    EXPECT_EQ(help.ctx->state.pointer.x, 593);
    EXPECT_EQ(help.ctx->state.pointer.y, 100);
}

// savesLegend tells whether this help is expected to write to the image buffer, which the helps
// that draw a legend over the lower screen do.
struct RestoreCase {
    int choice;
    bool savesLegend;
};

class HelpRestoreTest : public testing::TestWithParam<RestoreCase> {};

// Whatever lay below the grey area, legend or not, is exactly as before once the help closes;
// only the legend helps use the image buffer.
TEST_P(HelpRestoreTest, LowerScreenRestoredExactly) {
    HelpScene help(GetParam().choice, "wait 0.2\nclick 300 300\nwait 0.5\n");
    Context& ctx = *help.ctx;
    // Covers the screen with a pattern in all 16 colours that changes from pixel to pixel, so that
    // a restore shifted by a pixel or cut short shows up, as it might not on plain areas of the
    // menu. At y 152, x 10 gives (3 + 30 + 1520) % 16 = 1 and x 11 gives (3 + 30 + 1672) % 16 = 9.
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) setPixel(ctx, x, y, (x / 3 + y / 5 + x * y) % 16);
    // Copied after the pattern is drawn, since the pattern and not the menu is what must come
    // back.
    const Page before = ctx.platform.pages[0];
    // A known mark in each word of the buffer, set before the help runs; a word that no longer
    // holds it afterwards has been written to.
    ctx.state.imageBuffer.fill(0xA5A5);
    // The lower screen is put back when the help closes, so comparing it while the help is still
    // open would say nothing; hence ASSERT.
    ASSERT_TRUE(help.play());
    // Only the part below the grey area is compared here. That the whole screen returns is checked
    // through the menu in EveryHelpFromTheMenuAndBack.
    for (int y = 152; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(ctx.platform.pages[0][y * 640 + x], before[y * 640 + x]) << x << "," << y;
    bool bufferUsed = false;
    // One changed word is enough, and none may change for a help without a legend.
    for (uint16_t w : ctx.state.imageBuffer) bufferUsed |= w != 0xA5A5;
    EXPECT_EQ(bufferUsed, GetParam().savesLegend);
}

// The helps with a legend are 110, 130 and 150. The codes are plain numbers, so the test names get
// the prefix "help", as in help110.
INSTANTIATE_TEST_SUITE_P(Helps, HelpRestoreTest,
                         testing::Values(RestoreCase{110, true}, RestoreCase{120, false}, RestoreCase{130, true},
                                         RestoreCase{140, false}, RestoreCase{150, true}, RestoreCase{160, false},
                                         RestoreCase{170, false}),
                         [](const auto& info) { return "help" + std::to_string(info.param.choice); });

// From the program: each help box opens its help and the menu comes back exactly as it was.
TEST(HelpScreen, EveryHelpFromTheMenuAndBack) {
    // Each language gets a directory of its own. The run that expects English headings has
    // config.KVX in place before the program starts; the other has no such file and expects
    // French.
    for (bool english : {false, true}) {
        TempDir dir;
        if (english) dir.write("config.KVX", "");
        std::string script = "wait 0.3\nkey Enter\nwait 0.3\nshot menu\n";
        // The help boxes are 28 pixels apart, so the clicks fall at y 15, 43 and so on to 183.
        // Each round takes one shot of the open help and one of the menu after Enter has closed
        // it.
        for (int v = 0; v < 7; ++v)
            script += "click 500 " + std::to_string(28 * v + 15) +
                      "\nwait 0.3\nshot help\nkey Enter\nwait 0.3\nshot menu\n";
        // The last click, away from the help boxes, is the one that leaves menuChoice at 100, as
        // checked at the end.
        script += "click 610 100\nwait 5\n";
        HeadlessOptions options;
        options.script = script;
        options.seed = 4;
        options.directory = dir.path();
        const HeadlessResult result = runHeadless(options);
        // One shot of the menu at first, then two for each of the seven helps: 1 + 2 * 7 = 15. The
        // indexes below rely on this count, so a wrong one ends the test here.
        ASSERT_EQ(result.shots.size(), 15u);
        const char* french[] = {"RYTHME", "HAUTEUR",   "MESURES",    "FAUSSE MELODIE",
                                "ECOUTE", "TONALITES", "INTERVALLES"};
        const char* englishNames[] = {"RYTHM",  "PITCH",      "MEASURES", "WRONG MELODY",
                                      "EARING", "TONALITIES", "INTERVALS"};
        for (int v = 0; v < 7; ++v) {
            // Shot 0 is the untouched menu, so help v is shot 1 + 2 * v and the menu after it 2 +
            // 2 * v; the last pair is 13 and 14.
            const Page& help = result.shots[1 + 2 * v].page;
            // Two blanks, for column 2 and the heading's own leading blank, then the name padded
            // to 16 cells, which also shows that nothing of the menu is left behind it.
            EXPECT_EQ(cells(help, 2, 2, 18), "  " + padded(english ? englishNames[v] : french[v], 16)) << v;
            EXPECT_EQ(help[0], 7) << v;
            // Compared with the first menu and not with the one before, so small changes cannot
            // add up unseen over the seven rounds.
            EXPECT_EQ(result.shots[2 + 2 * v].page, result.shots[0].page) << v;
        }
        EXPECT_EQ(result.finalState.menuChoice, 100);
    }
}

// A code that names no help shows nothing.
TEST(HelpScreen, NoHelpForOtherCodes) {
    // Besides 0 and 100, the codes try a value between two helps (115), values just past the last
    // one at 170, and a valid code with its sign changed. Rounding 115 or 175 down to a multiple
    // of ten would open a help and fail here.
    for (int choice : {0, 100, 115, 175, 180, -110}) {
        HelpScene help(choice, "wait 0.2\n");
        const Page before = help.ctx->platform.pages[0];
        // The script holds neither click nor key, so true means that showHelp returned by itself
        // without waiting for one.
        EXPECT_TRUE(help.play()) << choice;
        EXPECT_EQ(help.ctx->platform.pages[0], before) << choice;
    }
}

}  // namespace
