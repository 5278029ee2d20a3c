// The program's texts in Italian, as a music teacher in Italy writes them: notes Do Re Mi Fa
// Sol La Si, keys "Re M" and "si m" (capital for major, small letter for minor, M and m as in
// the tables of relative keys, the lists' headings saying MAGGIORE and MINORE), intervals
// "terza minore", "quinta giusta", "quarta eccedente". Capitals with a grave accent that code
// page 437 lacks ("SÌ", "TONALITÀ") show as their letter alone.
#include "platform/texts.h"

namespace {

// Both nouns are string literals, so the returned view needs no owner and stays valid after the
// call. The other languages' files define a function of the same name and signature; the unnamed
// namespace keeps these definitions from clashing when the program is linked.
std::string_view questionNoun(int count) {
    // Italian has the singular for exactly one: 0 gives "domande", 1 gives "domanda" and 2 gives
    // "domande". The French test, count > 1, would give "domanda" for 0 as well. A negative count
    // falls to the plural here.
    return count == 1 ? "domanda" : "domande";
}

}  // namespace

// Legend names are padded to 16 characters, the length of "pausa semiminima" and "terzina di
// crome", so a longer name means padding the others again. Key names take six: "Solb M" and "sol#
// m" fill them, "Do M" gets two spaces. At index 10, three flats, "Mib M " pairs with its relative
// minor "do m  ". " SÌ  " is five characters like " NO  ", though one byte longer in UTF-8. The
// 'ANCORA' in the first help text is the label in actionReplay, so the two change together.
// planLegendWrongNote says "ERRATA" where exerciseNames says "SBAGLIATA", which keeps it to 12
// characters instead of 15.
constinit const Texts kItalianTexts = {
    .exerciseNames = {"RITMO", "ALTEZZE", "STANGHETTE", "NOTA SBAGLIATA", "DETTATO", "TONALITÀ", "INTERVALLI"},
    .publisherLines = {"Korvex, software libero", "di educazione musicale", "per alunni e insegnanti"},

    .menuHelp = "Aiuto",
    .menuQuit = " ESCI ",

    .helpLines = {{
        {"Riconoscere il ritmo ascoltato e fare clic sulla casella corrispondente.",
         "Un clic su 'ANCORA' fa riascoltare il ritmo."},
        {"Riconoscere l'andamento delle altezze ascoltate tra le curve disegnate",
         "e fare clic sulla casella corrispondente."},
        {"Completare la partitura con tutte le stanghette di battuta, senza ometterne."},
        {"Trovare la nota sbagliata nella melodia conosciuta. Per rispondere, fare",
         "clic sulla nota quando è incorniciata. Nei livelli da 0 a 3 la nota",
         "sbagliata è scritta sulla partitura; negli altri livelli, la nota giusta."},
        {"Riconoscere le note ascoltate e fare clic su di esse nell'ordine.",
         "A seconda del livello, vengono suonate solo le note verdi."},
        {"Indicare nell'elenco la tonalità che corrisponde all'armatura di chiave.",
         "In alcuni esercizi indicare insieme la tonalità maggiore e quella minore.",
         "(Attenzione: fare clic per confermare solo dopo aver dato tutte le risposte.)"},
        {"Scegliere nell'elenco l'intervallo scritto sulla partitura",
         "(a seconda del livello, si possono scegliere solo alcuni intervalli)."},
    }},
    .rhythmLegend = {{{"pausa semiminima", "1 tempo"}, {"pausa minima    ", "2 tempi"}}},
    .barLinesLegend = {{{"minima puntata  ", "3 tempi"},
                        {"pausa semiminima", "1 tempo"},
                        {"pausa minima    ", "2 tempi"},
                        {"semibreve       ", "4 tempi"}}},
    .commonRhythmLegend = {{{"terzina di crome", "1 tempo"},
                            {"due crome       ", "1 tempo"},
                            {"semiminima      ", "1 tempo"},
                            {"minima          ", "2 tempi"}}},
    .listeningLegend = " Do  Re  Mi  Fa  Sol La  Si  Do  Re  Mi ",

    .quit = " ESCI ",
    .actionStart = " INIZIA ",
    .actionPlaying = " ASCOLTA",
    .actionReplay = " ANCORA ",
    .listeningStart = " INIZIA ",
    .referenceButton = "La",
    .referencePrompt = "La ",
    .noteNames = {"Do ", "Re ", "Mi ", "Fa ", "Sol", "La ", "Si ", "Do ", "Re ", "Mi "},
    .majorHeading = "MAGGIORE",
    .minorHeading = " MINORE ",
    .majorKeys = {"Do M  ", "Sol M ", "Re M  ", "La M  ", "Mi M  ", "Si M  ", "Fa# M ", "Do# M ", "Fa M  ", "Sib M ",
                  "Mib M ", "Lab M ", "Reb M ", "Solb M", "Dob M ", "Do M  "},
    .minorKeys = {"la m  ", "mi m  ", "si m  ", "fa# m ", "do# m ", "sol# m", "re# m ", "la# m ", "re m  ", "sol m ",
                  "do m  ", "fa m  ", "sib m ", "mib m ", "lab m ", "la m  "},
    .intervalsFirstColumns = {"seconda diminuita", "seconda minore", "seconda maggiore", "seconda eccedente",
                              "terza diminuita", "terza minore", "terza maggiore", "terza eccedente",
                              "quarta diminuita", "quarta giusta", "quarta eccedente", "quinta diminuita",
                              "quinta giusta", "quinta eccedente", "sesta diminuita", "sesta minore",
                              "sesta maggiore", "sesta eccedente"},
    .intervalsLastColumn = {"settima diminuita", "settima minore", "settima maggiore", "settima eccedente",
                            "ottava diminuita", "ottava giusta", "ottava eccedente"},

    .planLegendWrongNote = " NOTA ERRATA",
    .planLegendIntervals = " INTERVALLI",
    .headingExercise = "Esercizio",
    .headingLevel = "Livello",
    .headingCoefficient = "Coefficiente",
    .headingCount = "Domande",
    .planStart = " INIZIA  ",
    .planSave = "  SALVA  ",
    .planQuit = "  ESCI   ",
    .fileLabel = "File",
    .quitQuestion = " USCIRE? ",
    .unsavedChanges = "Modifiche non salvate...",
    .yes = " SÌ  ",
    .no = " NO  ",
    .saveFailed = "File non scritto",

    .levelWord = " livello ",
    .questionNoun = questionNoun,
    .notRecorded = "Risultato non registrato",

    .resultsHeader = {.date = "Data",
                      .pupil = "Alunno/a",
                      .test = "Prova",
                      .exercise = "Esercizio",
                      .level = "Livello",
                      .points = "Punti",
                      .possiblePoints = "Punti possibili",
                      .totalPoints = "Totale punti",
                      .totalPossiblePoints = "Totale punti possibili",
                      .grade = "Punti (su 20)"},
};
