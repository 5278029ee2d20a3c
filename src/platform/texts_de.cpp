// The program's texts in German, as a music teacher writes them: note names C D E F G A H,
// keys "Fis-Dur" and "dis-Moll", intervals "kleine Terz" and "überm. Septime" ("verminderte" and
// "übermäßige" do not fit the list's columns beside every kind, so each is shortened alike in
// every entry: "verm. Terz" stands beside "verm. Sekunde").
#include "platform/texts.h"

namespace {

// The record below holds this function by pointer, since the noun depends on a number known only
// at run time. A plain function's address is a constant, so the record can still be initialised at
// compile time. The unnamed namespace keeps the name local to this file, so another language's
// file can define its own questionNoun without a clash at link time. The returned view points into
// a string literal, which lives as long as the program, so a caller may keep it.
std::string_view questionNoun(int count) {
    // German uses the singular for exactly 1 and the plural for every other count, 0 included: 1
    // gives "Frage", 0 and 5 give "Fragen". Only the noun is returned, without the number or a
    // blank, so spacing is up to whoever joins the two.
    return count == 1 ? "Frage" : "Fragen";
}

}  // namespace

// Designated initialisers must follow the order of the fields in Texts. Widths count characters,
// not bytes: "TONHÖHE" takes 7 cells though it has 8 bytes, and "punkt. halbe Note" fills its 17
// exactly. Position carries meaning in the lists: majorKeys and minorKeys pair up by signature, so
// the tenth entries, "B-Dur" and "g-Moll", belong together, and the sixteenth repeat the first. H
// is the note English calls B, and B is B flat. Help lines left out stay empty cells. constinit
// demands compile-time initialisation, so the record is ready before any dynamic initialiser runs.
constinit const Texts kGermanTexts = {
    .exerciseNames = {"RHYTHMUS", "TONHÖHE", "TAKTSTRICHE", "FALSCHER TON", "NOTEN HÖREN", "TONARTEN", "INTERVALLE"},
    .publisherLines = {"Korvex, freie Software", "für Schüler und Lehrer", "im Musikunterricht"},

    .menuHelp = "Hilfe",
    .menuQuit = " ENDE ",

    .helpLines = {{
        {"Die gehörten Rhythmen erkennen und das passende Kästchen anklicken.",
         "Ein Klick auf 'NOCHMAL' spielt den Rhythmus noch einmal."},
        {"Den Verlauf der gehörten Tonhöhen unter den gezeigten Kurven erkennen",
         "und das passende Kästchen anklicken."},
        {"Alle fehlenden Taktstriche in die Noten einsetzen, keinen auslassen."},
        {"Den falschen Ton in der bekannten Melodie finden. Zum Antworten den Ton",
         "anklicken, sobald er eingerahmt ist. In den Stufen 0 bis 3 steht der",
         "falsche Ton in den Noten, in den anderen Stufen der richtige."},
        {"Die gehörten Töne erkennen und sie der Reihe nach anklicken.",
         "Je nach Stufe werden nur die grünen Noten gespielt."},
        {"In der Liste auf die Tonart zeigen, die zur Vorzeichnung passt.",
         "In manchen Übungen Dur- und Molltonart zugleich angeben.",
         "(Achtung: erst zum Bestätigen klicken, wenn alle Antworten gewählt sind.)"},
        {"In der Liste das Intervall wählen, das in den Noten steht",
         "(je nach Stufe sind nur einige Intervalle wählbar)."},
    }},
    .rhythmLegend = {{{"Viertelpause", "zählt 1"}, {"halbe Pause ", "zählt 2"}}},
    .barLinesLegend = {{{"punkt. halbe Note", "zählt 3"},
                        {"Viertelpause     ", "zählt 1"},
                        {"halbe Pause      ", "zählt 2"},
                        {"ganze Note       ", "zählt 4"}}},
    .commonRhythmLegend = {{{"Achteltriole", "zählt 1"},
                            {"zwei Achtel ", "zählt 1"},
                            {"Viertelnote ", "zählt 1"},
                            {"halbe Note  ", "zählt 2"}}},
    .listeningLegend = " C   D   E   F   G   A   H   C   D   E  ",

    .quit = " ENDE ",
    .actionStart = " START  ",
    .actionPlaying = " HÖREN  ",
    .actionReplay = " NOCHMAL",
    .listeningStart = " START  ",
    .referenceButton = "A ",
    .referencePrompt = " A ",
    .noteNames = {" C ", " D ", " E ", " F ", " G ", " A ", " H ", " C ", " D ", " E "},
    .majorHeading = " DUR    ",
    .minorHeading = " MOLL   ",
    .majorKeys = {"C-Dur  ", "G-Dur  ", "D-Dur  ", "A-Dur  ", "E-Dur  ", "H-Dur  ", "Fis-Dur", "Cis-Dur", "F-Dur  ",
                  "B-Dur  ", "Es-Dur ", "As-Dur ", "Des-Dur", "Ges-Dur", "Ces-Dur", "C-Dur  "},
    .minorKeys = {"a-Moll  ", "e-Moll  ", "h-Moll  ", "fis-Moll", "cis-Moll", "gis-Moll", "dis-Moll", "ais-Moll",
                  "d-Moll  ", "g-Moll  ", "c-Moll  ", "f-Moll  ", "b-Moll  ", "es-Moll ", "as-Moll ", "a-Moll  "},
    .intervalsFirstColumns = {"verm. Sekunde", "kleine Sekunde", "große Sekunde", "überm. Sekunde", "verm. Terz",
                              "kleine Terz", "große Terz", "überm. Terz", "verm. Quarte", "reine Quarte",
                              "überm. Quarte", "verm. Quinte", "reine Quinte", "überm. Quinte", "verm. Sexte",
                              "kleine Sexte", "große Sexte", "überm. Sexte"},
    .intervalsLastColumn = {"verm. Septime", "kleine Septime", "große Septime", "überm. Septime", "verm. Oktave",
                            "reine Oktave", "überm. Oktave"},

    .planLegendWrongNote = " TONFEHLER",
    .planLegendIntervals = " INTERVALLE",
    .headingExercise = "Übung",
    .headingLevel = "Stufe",
    .headingCoefficient = "Gewichtung",
    .headingCount = "Fragen",
    .planStart = " START   ",
    .planSave = "SPEICHERN",
    .planQuit = " BEENDEN ",
    .fileLabel = "Datei",
    .quitQuestion = " BEENDEN? ",
    .unsavedChanges = "Änderungen nicht gespeichert...",
    .yes = " JA  ",
    .no = " NEIN",
    .saveFailed = "Nicht gespeichert",

    .levelWord = " Stufe ",
    .questionNoun = questionNoun,
    .notRecorded = "Ergebnis nicht gespeichert",

    .resultsHeader = {.date = "Datum",
                      .pupil = "Schüler/in",
                      .test = "Test",
                      .exercise = "Übung",
                      .level = "Stufe",
                      .points = "Punkte",
                      .possiblePoints = "Mögliche Punkte",
                      .totalPoints = "Punkte gesamt",
                      .totalPossiblePoints = "Mögliche Punkte gesamt",
                      .grade = "Punkte (von 20)"},
};
