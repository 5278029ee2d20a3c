// The program's texts in Spanish, as a music teacher in Spain writes them: notes Do Re Mi Fa Sol
// La Si, keys "Re M" and "si m" (capital for major, small letter for minor, M and m as on the
// board, the lists' headings saying MAYOR and MENOR), intervals "tercera menor" and "quinta
// justa" ("disminuida" does not fit the list's first columns beside "segunda" and "tercera",
// so it is shortened alike in every entry: "quinta dism." beside "segunda dism.").
// Capitals with an acute accent that code page 437 lacks ("SÍ") show as their letter alone.
#include "platform/texts.h"

namespace {

std::string_view questionNoun(int count) {
    return count == 1 ? "pregunta" : "preguntas";
}

}  // namespace

constinit const Texts kSpanishTexts = {
    .exerciseNames = {"RITMO", "ALTURA", "BARRAS DE COMPÁS", "NOTA FALSA", "DICTADO", "TONALIDADES", "INTERVALOS"},
    .publisherLines = {"Korvex, software libre", "de educación musical", "para alumnos y profesores"},

    .menuHelp = "Ayuda",
    .menuQuit = " SALIR",

    .helpLines = {{
        {"Reconocer el ritmo escuchado y hacer clic en la casilla que le corresponde.",
         "Un clic en 'REPETIR' vuelve a tocar el ritmo."},
        {"Reconocer el perfil de las alturas escuchadas entre las curvas dibujadas",
         "y hacer clic en la casilla que le corresponde."},
        {"Completar la partitura con todas las barras de compás, sin omitir ninguna."},
        {"Encontrar la nota falsa en la melodía conocida. Para responder, hacer clic",
         "en la nota cuando esté enmarcada. En los niveles 0 a 3 la nota falsa está",
         "escrita en la partitura; en los demás niveles, la nota correcta."},
        {"Reconocer las notas escuchadas y hacer clic en ellas por orden.",
         "Según el nivel, solo se tocan las notas verdes."},
        {"Señalar en la lista la tonalidad que corresponde a la armadura.",
         "En algunos ejercicios, indicar a la vez la tonalidad mayor y la menor.",
         "(Atención: validar con un clic solo cuando estén dadas todas las respuestas.)"},
        {"Elegir en la lista el intervalo escrito en la partitura",
         "(según el nivel, solo se pueden elegir algunos intervalos)."},
    }},
    .rhythmLegend = {{{"sil. de negra ", "vale 1"}, {"sil. de blanca", "vale 2"}}},
    .barLinesLegend = {{{"blanca con punto", "vale 3"},
                        {"sil. de negra   ", "vale 1"},
                        {"sil. de blanca  ", "vale 2"},
                        {"redonda         ", "vale 4"}}},
    .commonRhythmLegend = {{{"tresillo    ", "vale 1"},
                            {"dos corcheas", "vale 1"},
                            {"negra       ", "vale 1"},
                            {"blanca      ", "vale 2"}}},
    .listeningLegend = " Do  Re  Mi  Fa  Sol La  Si  Do  Re  Mi ",

    .quit = " SALIR",
    .actionStart = " EMPEZAR",
    .actionPlaying = " ESCUCHA",
    .actionReplay = " REPETIR",
    .listeningStart = " EMPEZAR",
    .referenceButton = "La",
    .referencePrompt = "La ",
    .noteNames = {"Do ", "Re ", "Mi ", "Fa ", "Sol", "La ", "Si ", "Do ", "Re ", "Mi "},
    .majorHeading = " MAYOR  ",
    .minorHeading = " MENOR  ",
    .majorKeys = {"Do M  ", "Sol M ", "Re M  ", "La M  ", "Mi M  ", "Si M  ", "Fa# M ", "Do# M ", "Fa M  ", "Sib M ",
                  "Mib M ", "Lab M ", "Reb M ", "Solb M", "Dob M ", "Do M  "},
    .minorKeys = {"la m  ", "mi m  ", "si m  ", "fa# m ", "do# m ", "sol# m", "re# m ", "la# m ", "re m  ", "sol m ",
                  "do m  ", "fa m  ", "sib m ", "mib m ", "lab m ", "la m  "},
    .intervalsFirstColumns = {"segunda dism.", "segunda menor", "segunda mayor", "segunda aumentada", "tercera dism.",
                              "tercera menor", "tercera mayor", "tercera aumentada", "cuarta dism.", "cuarta justa",
                              "cuarta aumentada", "quinta dism.", "quinta justa", "quinta aumentada", "sexta dism.",
                              "sexta menor", "sexta mayor", "sexta aumentada"},
    .intervalsLastColumn = {"séptima dism.", "séptima menor", "séptima mayor", "séptima aumentada", "octava dism.",
                            "octava justa", "octava aumentada"},

    .planLegendWrongNote = " NOTA FALSA",
    .planLegendIntervals = " INTERVALOS",
    .headingExercise = "Ejercicio",
    .headingLevel = "Nivel",
    .headingCoefficient = "Coeficiente",
    .headingCount = "Preguntas",
    .planStart = " EMPEZAR ",
    .planSave = " GUARDAR ",
    .planQuit = "  SALIR  ",
    .fileLabel = "Archivo",
    .quitQuestion = " ¿SALIR? ",
    .unsavedChanges = "Cambios no guardados...",
    .yes = " SÍ  ",
    .no = " NO  ",
    .saveFailed = "No se ha guardado",

    .levelWord = " nivel ",
    .questionNoun = questionNoun,
    .notRecorded = "Resultado no registrado",

    .resultsHeader = {.date = "Fecha",
                      .pupil = "Alumno/a",
                      .test = "Prueba",
                      .exercise = "Ejercicio",
                      .level = "Nivel",
                      .points = "Puntos",
                      .possiblePoints = "Puntos posibles",
                      .totalPoints = "Total de puntos",
                      .totalPossiblePoints = "Total de puntos posibles",
                      .grade = "Puntos (sobre 20)"},
};
