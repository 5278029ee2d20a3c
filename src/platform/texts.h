#pragma once
// Every text the program shows or writes, one record per language, each held in its own file
// (texts_fr.cpp, texts_en.cpp, texts_de.cpp, texts_es.cpp, texts_it.cpp, texts_nl.cpp). Texts
// are UTF-8, written as the language spells them; the screen shows an accented capital that code
// page 437 lacks as its letter (see shownCp437). A text shown in a fixed place has the width of
// its place as its type, Cell<N>: a text wider than its cell does not compile.
// Padding blanks are part of a text: cells are opaque, so they widen the band behind it or
// cover what a longer text left there.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class Language { French, English, German, Spanish, Italian, Dutch };

inline constexpr std::array<Language, 6> kLanguages = {Language::French,  Language::English, Language::German,
                                                       Language::Spanish, Language::Italian, Language::Dutch};

// The text cells a UTF-8 text takes: its characters (the bytes that do not continue one).
constexpr size_t cellCount(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A text for a place of at most N cells; "" where a place is left empty.
template <size_t N>
struct Cell {
    static constexpr size_t width = N;
    std::string_view text;
    constexpr Cell() = default;
    consteval Cell(const char* utf8) : text(utf8) {
        if (cellCount(text) > N) throw "a text wider than its cell";
    }
};

// A note value in a help's legend: its name beside the glyph, its beats further right.
struct LegendText {
    Cell<17> name;
    Cell<8> beats;
};

// The words of the results file's header (a spreadsheet's column titles, not shown on screen).
struct ResultsHeaderTexts {
    std::string_view date, pupil, test, exercise, level, points, possiblePoints;
    std::string_view totalPoints, totalPossiblePoints, grade;
};

inline constexpr int kHelpCount = 7;             // helps 110..170
inline constexpr int kHelpLinesMost = 4;         // lines of one help
inline constexpr int kKeyNames = 16;             // key signatures 1..16
inline constexpr int kIntervalNames = 25;        // the intervals list, entries 1..25
inline constexpr int kFirstColumnsEntries = 18;  // entries 1..18 stand in the list's first two columns

struct Texts {
    // The exercise families in the menu's row order; the menu's name box holds 16 characters
    // after its leading blank.
    std::array<Cell<16>, 7> exerciseNames;
    // Title screen: the publisher's three lines from column 50.
    std::array<Cell<31>, 3> publisherLines;

    // Main menu: the label of each row's help box, and the QUIT button's label, one character
    // a text row down the button.
    Cell<8> menuHelp;
    Cell<6> menuQuit;

    // Help screens 110..170: up to four lines each ("" for none), printed from column 3.
    std::array<std::array<Cell<77>, kHelpLinesMost>, kHelpCount> helpLines;
    // The legends: the rhythm help's own (quarter rest, half rest), the bar-lines help's own
    // (dotted half, quarter rest, half rest, whole), the one both share (eighth triplet,
    // eighth pair, quarter, half) and the listening help's note names under the scale, each
    // in a 4-character field.
    std::array<LegendText, 2> rhythmLegend;
    std::array<LegendText, 4> barLinesLegend;
    std::array<LegendText, 4> commonRhythmLegend;
    Cell<40> listeningLegend;

    // The exercise screens: the QUIT button, and the START button's label as it changes.
    Cell<6> quit;
    Cell<8> actionStart, actionPlaying, actionReplay;
    // Listening: its START label, the reference button's label as drawn and at the prompt,
    // and the note names C4..E5 shown in the reference button.
    Cell<8> listeningStart;
    Cell<3> referenceButton, referencePrompt;
    std::array<Cell<3>, 10> noteNames;
    // Key signatures: the two list headings and the keys' names by signature (1 C major /
    // A minor .. 16), padded to one width per list.
    Cell<8> majorHeading, minorHeading;
    std::array<Cell<8>, kKeyNames> majorKeys, minorKeys;
    // Intervals: the list's entries, by entry; the first two columns stop one cell short of
    // their rule.
    std::array<Cell<17>, kFirstColumnsEntries> intervalsFirstColumns;
    std::array<Cell<18>, kIntervalNames - kFirstColumnsEntries> intervalsLastColumn;

    // The test editor: the legend's entries D and G after their "D=" and "G=" (the others
    // are the exercise names, cut by the next entry; D keeps a blank cell before "E=", G
    // stops short of the name field's box), the column headings, the buttons, the name
    // field's label, the quit question and the line of a failed save.
    Cell<12> planLegendWrongNote;
    Cell<15> planLegendIntervals;
    Cell<27> headingExercise;
    Cell<24> headingLevel;
    Cell<13> headingCoefficient;
    Cell<9> headingCount;
    Cell<11> planStart, planSave, planQuit;
    Cell<9> fileLabel;
    Cell<23> quitQuestion;
    Cell<35> unsavedChanges;
    Cell<6> yes, no;
    Cell<17> saveFailed;

    // The test runner: the word between an exercise's name and its level, the questions of
    // an announcement (the noun for a count, singular or plural as the language has it), and
    // the line of a pass that could not be recorded.
    Cell<15> levelWord;
    std::string_view (*questionNoun)(int count);
    Cell<28> notRecorded;

    ResultsHeaderTexts resultsHeader;
};

extern const Texts kFrenchTexts;
extern const Texts kEnglishTexts;
extern const Texts kGermanTexts;
extern const Texts kSpanishTexts;
extern const Texts kItalianTexts;
extern const Texts kDutchTexts;

const Texts& textsOf(Language language);

// The language named by a code ("fr", "en", "de", "es", "it", "nl", in any case); none for any other text.
std::optional<Language> languageFromCode(std::string_view code);
std::string_view languageCode(Language language);

// The interval list's entry 1..25; "" for any other.
std::string_view intervalName(const Texts& texts, int entry);
