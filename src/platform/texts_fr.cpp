// The program's texts in French.
#include "platform/texts.h"

namespace {

// The table below stores this function in its questionNoun member, so code that holds a Texts gets
// the plural rule of its language through that member and needs no rule of its own. In
// ".questionNoun = questionNoun" the left name is the member and the right one is this function.
std::string_view questionNoun(int count) {
    // French keeps the singular below two, so 0 and 1 both give "question" and 2 gives
    // "questions". The words and the test equal the English ones, but the function is needed here
    // again, because the unnamed namespace of the English file hides its own from other files. A
    // negative count takes the singular too.
    return count > 1 ? "questions" : "question";
}

}  // namespace

// Padding counts characters, not bytes: "blanche pointée" has 15 characters but 16 bytes in UTF-8,
// and "soupir" in the same legend is filled up to 15 characters with nine spaces. Key names take
// five characters, enough for "SOL b" and "SOL #"; at index 5, five sharps, "SI   " pairs with its
// relative minor "SOL #". Two of the help texts run to four lines, more than in the other
// languages, so a helpLines entry must have room for at least four. The first help text names the
// 'bis' of actionReplay, so the two change together.
constinit const Texts kFrenchTexts = {
    .exerciseNames = {"RYTHME", "HAUTEUR", "MESURES", "FAUSSE MELODIE", "ECOUTE", "TONALITES", "INTERVALLES"},
    .publisherLines = {"Korvex, logiciel libre", "d'éducation musicale", "pour élèves et professeurs"},

    .menuHelp = "Aide",
    .menuQuit = "QUITTE",

    .helpLines = {{
        {"Reconnaître les rythmes entendus, puis cliquer sur la case correspondante.",
         "Un rythme peut être rejoué par clic sur 'bis'."},
        {"Reconnaître le 'mouvement' des hauteurs de sons entendus, parmi les",
         "différents schémas proposés. Cliquer sur la case correspondante", "pour donner la solution."},
        {"Compléter la partition par les barres de mesure, sans en omettre."},
        {"Trouver, dans la mélodie célèbre entendue, la note fausse. Pour",
         "indiquer la bonne réponse, cliquer lorsque la note en question est",
         "encadrée. Pour les niveaux 0 à 3, la note fausse est affichée sur",
         "la partition. Pour les autres niveaux, la véritable note est inscrite."},
        {"Reconnaître les notes entendues, puis cliquer sur les notes correspondantes.",
         "Suivant le niveau de difficulté, seules les notes vertes sont jouées."},
        {"Séléctionner dans la liste la tonalité correspondant à l'armure.",
         "Dans certains exercices, indiquer à la fois la tonalité majeure et",
         "mineure. (Attention: ne cliquer pour valider, que lorsque toutes les", "réponses sont données)"},
        {"Sélectionner dans la liste l'intervalle correspondant à la",
         "partition (cette liste est restreinte selon les niveaux)"},
    }},
    .rhythmLegend = {{{"soupir       ", "1 temps"}, {"demi-pause   ", "2 temps"}}},
    .barLinesLegend = {{{"blanche pointée", "3 temps"},
                        {"soupir         ", "1 temps"},
                        {"demi-pause     ", "2 temps"},
                        {"ronde          ", "4 temps"}}},
    .commonRhythmLegend = {{{"triolet      ", "1 temps"},
                            {"double croche", "1 temps"},
                            {"noire        ", "1 temps"},
                            {"blanche      ", "2 temps"}}},
    .listeningLegend = " DO  RE  MI  FA  SOL LA  SI  DO  RE  MI ",

    .quit = "QUITTE",
    .actionStart = " DEPART ",
    .actionPlaying = " ECOUTE ",
    .actionReplay = " ?BIS?? ",
    .listeningStart = " DEPART ",
    .referenceButton = "LA",
    .referencePrompt = "LA ",
    .noteNames = {"DO ", "RE ", "MI ", "FA ", "SOL", "LA ", "SI ", "DO ", "RE ", "MI "},
    .majorHeading = " MAJEUR ",
    .minorHeading = " MINEUR ",
    .majorKeys = {"DO   ", "SOL  ", "RE   ", "LA   ", "MI   ", "SI   ", "FA # ", "DO # ", "FA   ", "SI b ", "MI b ",
                  "LA b ", "RE b ", "SOL b", "DO b ", "DO   "},
    .minorKeys = {"LA   ", "MI   ", "SI   ", "FA # ", "DO # ", "SOL #", "RE # ", "LA # ", "RE   ", "SOL  ", "DO   ",
                  "FA   ", "SI b ", "MI b ", "LA b ", "LA   "},
    .intervalsFirstColumns = {"Seconde diminuée", "Seconde mineure", "Seconde majeure", "Seconde augmentée",
                              "Tierce diminuée", "Tierce mineure", "Tierce majeure", "Tierce augmentée",
                              "Quarte diminuée", "Quarte juste", "Quarte augmentée", "Quinte diminuée",
                              "Quinte juste", "Quinte augmentée", "Sixte diminuée", "Sixte mineure", "Sixte majeure",
                              "Sixte augmentée"},
    .intervalsLastColumn = {"Septième diminuée", "Septième mineure", "Septième majeure", "Septième augmentée",
                            "Octave diminuée", "Octave juste", "Octave augmentée"},

    .planLegendWrongNote = " FAUSSE MELO",
    .planLegendIntervals = " INTERVALLES",
    .headingExercise = "Epreuve",
    .headingLevel = "Niveau",
    .headingCoefficient = "Coefficient",
    .headingCount = "Nb/épreuv",
    .planStart = " DEPART  ",
    .planSave = " SAUVER  ",
    .planQuit = " QUITTER ",
    .fileLabel = "Fichier",
    .quitQuestion = " QUITTER ? ",
    .unsavedChanges = "Modifications non sauvegardées...",
    .yes = " OUI ",
    .no = " NON ",
    .saveFailed = "Fichier non écrit",

    .levelWord = " niveau ",
    .questionNoun = questionNoun,
    .notRecorded = "Résultat non enregistré",

    .resultsHeader = {.date = "Date",
                      .pupil = "Élève",
                      .test = "Test",
                      .exercise = "Exercice",
                      .level = "Niveau",
                      .points = "Points",
                      .possiblePoints = "Points possibles",
                      .totalPoints = "Total des points",
                      .totalPossiblePoints = "Total des points possibles",
                      .grade = "Note"},
};
