// The program's texts in English.
#include "platform/texts.h"

namespace {

// As the program has always written it: "0 question", "1 question", "2 questions".
std::string_view questionNoun(int count) {
    // Zero and negative counts take the singular along with 1, since the test is for more than
    // one. The Spanish, Italian and Dutch texts test for exactly 1 instead and so give 0 the
    // plural; the same test here would turn "0 question" into "0 questions". The function gives
    // the noun alone, without the number or a space. The view points at a string literal, which
    // lasts as long as the program, so a caller may keep it after the call.
    return count > 1 ? "questions" : "question";
}

}  // namespace

// The designators must follow the order in which Texts declares its members, or this does not
// compile. constinit has the table ready before any dynamic initialization, so other static
// objects may read it. Several lists are matched by position: exerciseNames and helpLines run
// through the seven exercises in one order, and majorKeys and minorKeys pair relative keys, with 0
// to 7 sharps at indices 0 to 7, 1 to 7 flats at 8 to 14, and the first key again at 15. Index 3,
// three sharps, gives "A  " and "F #". Legend names are padded to 17 characters, "triplet" by ten
// spaces.
constinit const Texts kEnglishTexts = {
    .exerciseNames = {"RYTHM", "PITCH", "MEASURES", "WRONG MELODY", "EARING", "TONALITIES", "INTERVALS"},
    .publisherLines = {"Korvex, free software", "for music education", "for pupils and teachers"},

    .menuHelp = "Help",
    .menuQuit = " QUIT ",

    .helpLines = {{
        {"After recognizing the earing rythm, click on the right box.", "A rythm can be replay with the box 'bis'."},
        {"Recognize the 'move'of earing pitchs.", "Click on the true box to give the solution."},
        {"This option presents exercices with growing difficulties. Complete", "the integral score with bar lines."},
        {"Find the wrong note in the melody and click on it to give your answer",
         "(when it's in a box). In levels 0 to 3, the wrong note is direct wrong",
         "on the score. For other levels the true note is written."},
        {"Recognize the hearing notes, and click on them in order.",
         "Depending on levels, only green notes are played."},
        {"Select in the list the tonality corresponding to the score.",
         "In some exercices, indicate both MAJOR and MINOR.", "(Clic only to validate after the both selections)"},
        {"Select the interval corresponding to the score."},
    }},
    .rhythmLegend = {{{"quarter-note rest", "1 tempo"}, {"half note rest   ", "2 tempo"}}},
    .barLinesLegend = {{{"dotted half-note ", "3 tempo"},
                        {"quarter-note rest", "1 tempo"},
                        {"half-note rest   ", "2 tempo"},
                        {"whole note       ", "4 tempo"}}},
    .commonRhythmLegend = {{{"triplet          ", "1 tempo"},
                            {"double eighthnote", "1 tempo"},
                            {"quarter note     ", "1 tempo"},
                            {"half note        ", "2 tempo"}}},
    .listeningLegend = " C   D   E   F   G   A   B   C   D   E  ",

    .quit = " QUIT ",
    .actionStart = " START ",
    .actionPlaying = " EARING ",
    .actionReplay = " ?BIS?? ",
    .listeningStart = " START  ",
    .referenceButton = "A ",
    .referencePrompt = " A ",
    .noteNames = {" C ", " D ", " E ", " F ", " G ", " A ", " B ", " C ", " D ", " E "},
    .majorHeading = " MAJOR  ",
    .minorHeading = " MINOR  ",
    .majorKeys = {"C  ", "G  ", "D  ", "A  ", "E  ", "B  ", "F #", "C #", "F  ", "B b", "E b", "A b", "D b", "G b",
                  "C b", "C  "},
    .minorKeys = {"A  ", "E  ", "B  ", "F #", "C #", "G #", "D #", "A #", "D  ", "G  ", "C  ", "F  ", "B b", "E b",
                  "A b", "A  "},
    .intervalsFirstColumns = {"Diminished Second", "Minor Second", "Major Second", "Augmented Second",
                              "Diminished Third", "Minor Third", "Major Third", "Augmented Third",
                              "Diminished Fourth", "Perfect Fourth", "Augmented Fourth", "Diminished Fifth",
                              "Perfect Fifth", "Augmented Fifth", "Diminished Sixth", "Minor Sixth", "Major Sixth",
                              "Augmented Sixth"},
    .intervalsLastColumn = {"Diminished Seventh", "Minor Seventh", "Major Seventh", "Augmented Seventh",
                            "Diminished Octave", "Perfect Octave", "Augmented Octave"},

    .planLegendWrongNote = " WRONG MELO",
    .planLegendIntervals = " INTERVALS",
    .headingExercise = "Test",
    .headingLevel = "Level",
    .headingCoefficient = "Coefficient",
    .headingCount = "Nb/test",
    .planStart = " START  ",
    .planSave = "  SAVE   ",
    .planQuit = "  QUIT   ",
    .fileLabel = "File",
    .quitQuestion = "  QUIT ?  ",
    .unsavedChanges = "Changes not saved...",
    .yes = " YES ",
    .no = " NO  ",
    .saveFailed = "File not written",

    .levelWord = " level ",
    .questionNoun = questionNoun,
    .notRecorded = "Result not recorded",

    .resultsHeader = {.date = "Date",
                      .pupil = "Pupil",
                      .test = "Test",
                      .exercise = "Exercise",
                      .level = "Level",
                      .points = "Points",
                      .possiblePoints = "Possible points",
                      .totalPoints = "Total points",
                      .totalPossiblePoints = "Total possible points",
                      .grade = "Grade"},
};
