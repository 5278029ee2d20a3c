// The program's texts in Dutch, as a music teacher in the Netherlands or Flanders writes them:
// notes C D E F G A B, a sharp -is and a flat -es ("fis", "bes", "es", "as"), keys with a
// capital for major and a small letter for minor under the headings GROOT and KLEIN ("Fis"
// groot, "bes" klein), intervals "kleine terts", "reine kwint" ("verminderde" and "overmatige"
// do not fit the list's columns beside "secunde" and "septiem", so each is shortened alike in
// every entry: "verm. terts" beside "verm. secunde").
#include "platform/texts.h"

namespace {

// The table stores this function and not a finished word, since the noun depends on a count known
// only when the text is put together. It has to stand above the table, whose initializer names it.
// Called through the member, kDutchTexts.questionNoun(3) gives "vragen".
std::string_view questionNoun(int count) {
    // One alone takes the singular in Dutch, so 0 gives "vragen", 1 gives "vraag" and 5 gives
    // "vragen". The stem is spelled differently in the two forms, so the plural cannot be made by
    // adding an ending to the singular, and both words are written out.
    return count == 1 ? "vraag" : "vragen";
}

}  // namespace

// Key names take three characters, which "Fis" fills and "Es " does not. "Fis" at index 6, with
// six sharps, and "Ges" at index 13, with six flats, sound alike but are separate entries, paired
// with "dis" and "es " in the minor list. In the legends both columns are padded: "1 tel   " is
// filled up to the eight characters of "2 tellen". "NOG EENS" uses all eight characters of its
// label and so has no space at the sides; the first help text quotes it, so the two change
// together. The publisher lines read on as one phrase, so their order matters.
constinit const Texts kDutchTexts = {
    .exerciseNames = {"RITME", "TOONHOOGTE", "MAATSTREPEN", "FOUTE NOOT", "DICTEE", "TOONSOORTEN", "INTERVALLEN"},
    .publisherLines = {"Korvex, vrije software", "voor leerlingen en docenten", "in de muziekles"},

    .menuHelp = "Hulp",
    .menuQuit = " STOP ",

    .helpLines = {{
        {"Herken het gehoorde ritme en klik op het vakje dat erbij hoort.",
         "Een klik op 'NOG EENS' speelt het ritme nog een keer."},
        {"Herken het verloop van de gehoorde toonhoogtes tussen de getoonde curven",
         "en klik op het vakje dat erbij hoort."},
        {"Zet alle ontbrekende maatstrepen in de muziek, zonder er een over te slaan."},
        {"Zoek de foute noot in de bekende melodie. Klik om te antwoorden op de noot",
         "zodra er een kader omheen staat. In niveau 0 tot 3 staat de foute noot in",
         "de muziek, in de andere niveaus de juiste noot."},
        {"Herken de gehoorde noten en klik ze in de goede volgorde aan.",
         "Afhankelijk van het niveau worden alleen de groene noten gespeeld."},
        {"Wijs in de lijst de toonsoort aan die bij de voortekening hoort.",
         "In sommige oefeningen zowel de grote als de kleine toonsoort aangeven.",
         "(Let op: pas klikken om te bevestigen als alle antwoorden gekozen zijn.)"},
        {"Kies in de lijst het interval dat in de muziek staat",
         "(afhankelijk van het niveau zijn maar enkele intervallen te kiezen)."},
    }},
    .rhythmLegend = {{{"kwartrust ", "1 tel   "}, {"halve rust", "2 tellen"}}},
    .barLinesLegend = {{{"gep. halve noot", "3 tellen"},
                        {"kwartrust      ", "1 tel   "},
                        {"halve rust     ", "2 tellen"},
                        {"hele noot      ", "4 tellen"}}},
    .commonRhythmLegend = {{{"achtstentriool", "1 tel   "},
                            {"twee achtsten ", "1 tel   "},
                            {"kwartnoot     ", "1 tel   "},
                            {"halve noot    ", "2 tellen"}}},
    .listeningLegend = " C   D   E   F   G   A   B   C   D   E  ",

    .quit = " STOP ",
    .actionStart = " START  ",
    .actionPlaying = " LUISTER",
    .actionReplay = "NOG EENS",
    .listeningStart = " START  ",
    .referenceButton = "A ",
    .referencePrompt = " A ",
    .noteNames = {" C ", " D ", " E ", " F ", " G ", " A ", " B ", " C ", " D ", " E "},
    .majorHeading = " GROOT  ",
    .minorHeading = " KLEIN  ",
    .majorKeys = {"C  ", "G  ", "D  ", "A  ", "E  ", "B  ", "Fis", "Cis", "F  ", "Bes", "Es ", "As ", "Des", "Ges",
                  "Ces", "C  "},
    .minorKeys = {"a  ", "e  ", "b  ", "fis", "cis", "gis", "dis", "ais", "d  ", "g  ", "c  ", "f  ", "bes", "es ",
                  "as ", "a  "},
    .intervalsFirstColumns = {"verm. secunde", "kleine secunde", "grote secunde", "overm. secunde", "verm. terts",
                              "kleine terts", "grote terts", "overm. terts", "verm. kwart", "reine kwart",
                              "overm. kwart", "verm. kwint", "reine kwint", "overm. kwint", "verm. sext",
                              "kleine sext", "grote sext", "overm. sext"},
    .intervalsLastColumn = {"verm. septiem", "kleine septiem", "grote septiem", "overm. septiem", "verm. octaaf",
                            "reine octaaf", "overm. octaaf"},

    .planLegendWrongNote = " FOUTE NOOT",
    .planLegendIntervals = " INTERVALLEN",
    .headingExercise = "Oefening",
    .headingLevel = "Niveau",
    .headingCoefficient = "Weging",
    .headingCount = "Vragen",
    .planStart = " START   ",
    .planSave = " OPSLAAN ",
    .planQuit = " STOPPEN ",
    .fileLabel = "Bestand",
    .quitQuestion = " STOPPEN? ",
    .unsavedChanges = "Wijzigingen niet opgeslagen...",
    .yes = " JA  ",
    .no = " NEE ",
    .saveFailed = "Niet opgeslagen",

    .levelWord = " niveau ",
    .questionNoun = questionNoun,
    .notRecorded = "Resultaat niet opgeslagen",

    .resultsHeader = {.date = "Datum",
                      .pupil = "Leerling",
                      .test = "Toets",
                      .exercise = "Oefening",
                      .level = "Niveau",
                      .points = "Punten",
                      .possiblePoints = "Mogelijke punten",
                      .totalPoints = "Totaal punten",
                      .totalPossiblePoints = "Totaal mogelijke punten",
                      .grade = "Punten (van 20)"},
};
