/*
 * Gives the teacher's pages their words in six languages. Each language has one table, fixed at
 * compile time and visible in this file alone, and pageTextsOf hands out a reference to the one
 * asked for. The templates read the fields under the name t, so a field's name is also the key a
 * template looks up. The tables are constant, so requests in several threads can read them at once
 * without a lock. A new language needs a table here, a case in pageTextsOf and a link in kLayout.
 */
#include "server/page_texts.h"

namespace {

// Designated initializers must follow the order in which PageTexts declares its members, so a new
// field goes in at its declared place, not simply at the end. The limits in the messages are plain
// words tied to no constant: 80 is the maxlength of the class and test name fields, 64 that of the
// login, 8 and 1024 the bounds of the password fields. A changed limit has to be changed in the
// templates and in these sentences as well. The blank before a colon or a question mark is French
// usage and stays.
constexpr PageTexts kFrench = {
    .htmlLang = "fr", .title = "korvex — classes", .signIn = "Connexion", .login = "Identifiant",
    .password = "Mot de passe", .signInButton = "Se connecter", .signOut = "Se déconnecter",
    .wrongSignIn = "Identifiant ou mot de passe incorrect.",
    .waitSignIn = "Trop d'essais manqués : attendez un moment avant de réessayer.", .classes = "Mes classes",
    .noClasses = "Aucune classe pour l'instant.", .newClass = "Nouvelle classe", .className = "Nom",
    .make = "Créer", .joinCode = "Code de la classe", .pupils = "Élèves", .assignments = "Tests donnés",
    .noAssignments = "Aucun test donné pour l'instant.", .newAssignment = "Nouveau test", .assignmentName = "Nom du test",
    .row = "Ligne", .exercise = "Exercice", .none = "aucun", .level = "Niveau", .questions = "Questions",
    .coefficient = "Coefficient", .fromFile = "Ou depuis un fichier .MAS", .fromFileButton = "Importer",
    .badPlan = "Ce test ne peut pas être donné :", .link = "Lien à donner à la classe", .results = "Résultats",
    .noPasses = "Aucun résultat pour l'instant.", .date = "Date", .pupil = "Élève", .points = "Points",
    .total = "Total", .grade = "Note", .first = "Première", .last = "Dernière", .best = "Meilleure",
    .downloadCsv = "Télécharger le CSV", .remove = "Retirer", .removeQuestion = "Retirer ce résultat ?",
    .removeButton = "Retirer le résultat", .cancel = "Annuler", .gradesDistribution = "Répartition des notes",
    .meanShare = "Part moyenne des points par ligne", .gradesOverTime = "Notes au fil du temps", .back = "Retour",
    .notFound = "Cette page n'existe pas.", .badText = "Le nom doit avoir de 1 à 80 caractères, sans caractère de contrôle.",
    .badForm = "Ce formulaire ne vient pas de ce serveur.", .unavailable = "La base de données est indisponible.",
    .passesCount = "Passages", .rename = "Renommer", .mergeInto = "Fusionner avec",
    .nameTaken = "Un autre élève de la classe porte ce nom.",
    .school = "École", .teachers = "Enseignants", .teacher = "Enseignant", .noTeachers = "Aucun enseignant pour l'instant.",
    .addTeacher = "Nouvel enseignant", .newPassword = "Nouveau mot de passe", .resetPassword = "Changer le mot de passe",
    .schoolClasses = "Classes de l'école", .removeTeacherQuestion = "Retirer cet enseignant ?",
    .removeTeacherButton = "Retirer l'enseignant",
    .removeTeacherWarning = "Ses classes, leurs tests donnés et tous leurs résultats seront retirés avec lui.",
    .badLogin = "L'identifiant doit avoir de 1 à 64 caractères, sans caractère de contrôle ni blanc au début ou à la fin.",
    .badPassword = "Le mot de passe doit avoir de 8 à 1024 octets.",
    .loginTaken = "Cet identifiant est déjà pris.",
    .readOnly = "L'administrateur de l'école consulte ses classes sans les modifier.", .classesCount = "Classes"};

// Fields that read alike here must stay apart, since other languages tell them apart: signIn and
// signInButton are both "Sign in", but French has "Connexion" for the heading and "Se connecter"
// for the button. In the same way classes is the heading "My classes", while classesCount is the
// bare "Classes" that kRemoveTeacher sets before a number, as in "Classes: 3". The templates put
// the colon after joinCode, link, results, school and classesCount themselves, so these texts
// carry none; badPlan brings its own. The text of wrongSignIn names login and password together
// and so does not tell which was wrong.
constexpr PageTexts kEnglish = {
    .htmlLang = "en", .title = "korvex — classes", .signIn = "Sign in", .login = "Login", .password = "Password",
    .signInButton = "Sign in", .signOut = "Sign out", .wrongSignIn = "Wrong login or password.",
    .waitSignIn = "Too many failed tries: wait a while before trying again.", .classes = "My classes",
    .noClasses = "No class yet.", .newClass = "New class", .className = "Name", .make = "Make",
    .joinCode = "Class code", .pupils = "Pupils", .assignments = "Assignments", .noAssignments = "No assignment yet.",
    .newAssignment = "New assignment", .assignmentName = "Name of the test", .row = "Row", .exercise = "Exercise",
    .none = "none", .level = "Level", .questions = "Questions", .coefficient = "Coefficient",
    .fromFile = "Or from a .MAS file", .fromFileButton = "Import", .badPlan = "This test cannot be handed out:",
    .link = "Link to give the class", .results = "Results", .noPasses = "No result yet.", .date = "Date",
    .pupil = "Pupil", .points = "Points", .total = "Total", .grade = "Grade", .first = "First", .last = "Last",
    .best = "Best", .downloadCsv = "Download CSV", .remove = "Remove", .removeQuestion = "Remove this result?",
    .removeButton = "Remove the result", .cancel = "Cancel", .gradesDistribution = "Distribution of the grades",
    .meanShare = "Mean share of the points per row", .gradesOverTime = "Grades over time", .back = "Back",
    .notFound = "This page does not exist.", .badText = "The name must have 1 to 80 characters, no control character.",
    .badForm = "This form does not come from this server.", .unavailable = "The database is unavailable.",
    .passesCount = "Passes", .rename = "Rename", .mergeInto = "Merge into",
    .nameTaken = "Another pupil of the class has this name.",
    .school = "School", .teachers = "Teachers", .teacher = "Teacher", .noTeachers = "No teacher yet.",
    .addTeacher = "New teacher", .newPassword = "New password", .resetPassword = "Change the password",
    .schoolClasses = "The school's classes", .removeTeacherQuestion = "Remove this teacher?",
    .removeTeacherButton = "Remove the teacher",
    .removeTeacherWarning = "Their classes, the assignments handed to them and all their results go with them.",
    .badLogin = "The login must have 1 to 64 characters, no control character and no blank at either end.",
    .badPassword = "The password must have 8 to 1024 bytes.",
    .loginTaken = "This login is taken.",
    .readOnly = "The school's administrator reads its classes and changes none.", .classesCount = "Classes"};

// The fields pupil and pupils are both "Schüler", as singular and plural have one form here; the
// templates still need the two, for a column of names and for the heading over a list. The words
// first, last and best are column headings in kResults and take the gender of the grade, "Note",
// so a new word for the grade can call for new endings in all three; the French table has the same
// tie. The messages address the reader as "Sie", and the buttons are infinitives.
constexpr PageTexts kGerman = {
    .htmlLang = "de", .title = "korvex — Klassen", .signIn = "Anmelden", .login = "Benutzername",
    .password = "Passwort", .signInButton = "Anmelden", .signOut = "Abmelden",
    .wrongSignIn = "Benutzername oder Passwort falsch.",
    .waitSignIn = "Zu viele Fehlversuche: Warten Sie eine Weile, bevor Sie es erneut versuchen.",
    .classes = "Meine Klassen", .noClasses = "Noch keine Klasse.", .newClass = "Neue Klasse", .className = "Name",
    .make = "Anlegen", .joinCode = "Klassencode", .pupils = "Schüler", .assignments = "Aufgaben",
    .noAssignments = "Noch keine Aufgabe.", .newAssignment = "Neue Aufgabe", .assignmentName = "Name des Tests",
    .row = "Zeile", .exercise = "Übung", .none = "keine", .level = "Stufe", .questions = "Fragen",
    .coefficient = "Gewicht", .fromFile = "Oder aus einer .MAS-Datei", .fromFileButton = "Importieren",
    .badPlan = "Dieser Test kann nicht ausgegeben werden:", .link = "Link für die Klasse", .results = "Ergebnisse",
    .noPasses = "Noch kein Ergebnis.", .date = "Datum", .pupil = "Schüler", .points = "Punkte", .total = "Summe",
    .grade = "Note", .first = "Erste", .last = "Letzte", .best = "Beste", .downloadCsv = "CSV herunterladen",
    .remove = "Entfernen", .removeQuestion = "Dieses Ergebnis entfernen?", .removeButton = "Ergebnis entfernen",
    .cancel = "Abbrechen", .gradesDistribution = "Verteilung der Noten", .meanShare = "Mittlerer Punkteanteil je Zeile",
    .gradesOverTime = "Noten im Lauf der Zeit", .back = "Zurück", .notFound = "Diese Seite gibt es nicht.",
    .badText = "Der Name muss 1 bis 80 Zeichen ohne Steuerzeichen haben.",
    .badForm = "Dieses Formular kommt nicht von diesem Server.", .unavailable = "Die Datenbank ist nicht verfügbar.",
    .passesCount = "Durchgänge", .rename = "Umbenennen", .mergeInto = "Zusammenführen mit",
    .nameTaken = "Ein anderer Schüler der Klasse hat diesen Namen.",
    .school = "Schule", .teachers = "Lehrkräfte", .teacher = "Lehrkraft", .noTeachers = "Noch keine Lehrkraft.",
    .addTeacher = "Neue Lehrkraft", .newPassword = "Neues Passwort", .resetPassword = "Passwort ändern",
    .schoolClasses = "Klassen der Schule", .removeTeacherQuestion = "Diese Lehrkraft entfernen?",
    .removeTeacherButton = "Lehrkraft entfernen",
    .removeTeacherWarning = "Ihre Klassen, deren Aufgaben und alle Ergebnisse werden mit entfernt.",
    .badLogin = "Der Benutzername muss 1 bis 64 Zeichen ohne Steuerzeichen und ohne Leerzeichen am Anfang oder Ende haben.",
    .badPassword = "Das Passwort muss 8 bis 1024 Bytes haben.",
    .loginTaken = "Dieser Benutzername ist schon vergeben.",
    .readOnly = "Die Verwaltung der Schule liest ihre Klassen und ändert keine.", .classesCount = "Klassen"};

// The label of the grade names its scale, "sobre 20", which keeps it apart from points, plain
// "Puntos", and agrees with the axis of kOverTime that ends at 20. In kRemove the number follows
// the label with only a blank between, so a 15 reads "Puntos (sobre 20) 15". The opening "¿"
// belongs in the string, because the templates add no question marks. As a column heading
// "Alumno/a" covers girls and boys; the plural "Alumnos" heads the list.
constexpr PageTexts kSpanish = {
    .htmlLang = "es", .title = "korvex — clases", .signIn = "Iniciar sesión", .login = "Usuario",
    .password = "Contraseña", .signInButton = "Entrar", .signOut = "Cerrar sesión",
    .wrongSignIn = "Usuario o contraseña incorrectos.",
    .waitSignIn = "Demasiados intentos fallidos: espere un momento antes de volver a intentarlo.",
    .classes = "Mis clases", .noClasses = "Todavía no hay ninguna clase.", .newClass = "Nueva clase",
    .className = "Nombre", .make = "Crear", .joinCode = "Código de la clase", .pupils = "Alumnos",
    .assignments = "Pruebas asignadas", .noAssignments = "Todavía no hay ninguna prueba asignada.",
    .newAssignment = "Nueva prueba", .assignmentName = "Nombre de la prueba", .row = "Línea",
    .exercise = "Ejercicio", .none = "ninguno", .level = "Nivel", .questions = "Preguntas",
    .coefficient = "Coeficiente", .fromFile = "O desde un archivo .MAS", .fromFileButton = "Importar",
    .badPlan = "Esta prueba no se puede asignar:", .link = "Enlace para la clase", .results = "Resultados",
    .noPasses = "Todavía no hay resultados.", .date = "Fecha", .pupil = "Alumno/a", .points = "Puntos",
    .total = "Total", .grade = "Puntos (sobre 20)", .first = "Primera", .last = "Última", .best = "Mejor",
    .downloadCsv = "Descargar el CSV", .remove = "Quitar", .removeQuestion = "¿Quitar este resultado?",
    .removeButton = "Quitar el resultado", .cancel = "Cancelar", .gradesDistribution = "Reparto de las puntuaciones",
    .meanShare = "Parte media de los puntos por línea", .gradesOverTime = "Puntuaciones a lo largo del tiempo",
    .back = "Volver", .notFound = "Esta página no existe.",
    .badText = "El nombre debe tener de 1 a 80 caracteres, sin caracteres de control.",
    .badForm = "Este formulario no viene de este servidor.", .unavailable = "La base de datos no está disponible.",
    .passesCount = "Intentos", .rename = "Cambiar el nombre", .mergeInto = "Unir con",
    .nameTaken = "Otro alumno de la clase tiene este nombre."};

// The text of mergeInto stands on a button behind the list of the other pupils, so its closing
// preposition points back to the name chosen there: the id in the form's path is the row's own
// pupil, and the field named into carries the other one. Buttons are short commands, "Accedi",
// "Crea", "Togli", while removeQuestion uses the infinitive, "Togliere"; a new text should keep to
// that split. The grade names its scale here too, "su 20".
constexpr PageTexts kItalian = {
    .htmlLang = "it", .title = "korvex — classi", .signIn = "Accesso", .login = "Nome utente",
    .password = "Password", .signInButton = "Accedi", .signOut = "Esci",
    .wrongSignIn = "Nome utente o password errati.",
    .waitSignIn = "Troppi tentativi falliti: attendere un momento prima di riprovare.", .classes = "Le mie classi",
    .noClasses = "Ancora nessuna classe.", .newClass = "Nuova classe", .className = "Nome", .make = "Crea",
    .joinCode = "Codice della classe", .pupils = "Alunni", .assignments = "Prove assegnate",
    .noAssignments = "Ancora nessuna prova assegnata.", .newAssignment = "Nuova prova",
    .assignmentName = "Nome della prova", .row = "Riga", .exercise = "Esercizio", .none = "nessuno",
    .level = "Livello", .questions = "Domande", .coefficient = "Coefficiente", .fromFile = "Oppure da un file .MAS",
    .fromFileButton = "Importa", .badPlan = "Questa prova non si può assegnare:", .link = "Link da dare alla classe",
    .results = "Risultati", .noPasses = "Ancora nessun risultato.", .date = "Data", .pupil = "Alunno/a",
    .points = "Punti", .total = "Totale", .grade = "Punti (su 20)", .first = "Prima", .last = "Ultima",
    .best = "Migliore", .downloadCsv = "Scarica il CSV", .remove = "Togli", .removeQuestion = "Togliere questo risultato?",
    .removeButton = "Togli il risultato", .cancel = "Annulla", .gradesDistribution = "Distribuzione dei punteggi",
    .meanShare = "Quota media dei punti per riga", .gradesOverTime = "Punteggi nel tempo", .back = "Indietro",
    .notFound = "Questa pagina non esiste.",
    .badText = "Il nome deve avere da 1 a 80 caratteri, senza caratteri di controllo.",
    .badForm = "Questo modulo non viene da questo server.", .unavailable = "La base di dati non è disponibile.",
    .passesCount = "Svolgimenti", .rename = "Rinomina", .mergeInto = "Unisci a",
    .nameTaken = "Un altro alunno della classe ha questo nome."};

// Some texts serve in several places and must read well in each. The text of results is the
// heading of kResults, a column heading in kClass and there also the words of a link followed by a
// count, as in "Resultaten (12)". The text of link is a column heading in kClass and stands before
// a colon in kResults. The field remove is the short word in a table row, and removeButton the
// full one on the page that asks, where "Verwijderen" alone would not say what goes.
constexpr PageTexts kDutch = {
    .htmlLang = "nl", .title = "korvex — klassen", .signIn = "Aanmelden", .login = "Gebruikersnaam",
    .password = "Wachtwoord", .signInButton = "Aanmelden", .signOut = "Afmelden",
    .wrongSignIn = "Gebruikersnaam of wachtwoord onjuist.",
    .waitSignIn = "Te veel mislukte pogingen: wacht even voordat u het opnieuw probeert.",
    .classes = "Mijn klassen", .noClasses = "Nog geen klas.", .newClass = "Nieuwe klas", .className = "Naam",
    .make = "Aanmaken", .joinCode = "Klascode", .pupils = "Leerlingen", .assignments = "Opdrachten",
    .noAssignments = "Nog geen opdracht.", .newAssignment = "Nieuwe opdracht", .assignmentName = "Naam van de toets",
    .row = "Regel", .exercise = "Oefening", .none = "geen", .level = "Niveau", .questions = "Vragen",
    .coefficient = "Weging", .fromFile = "Of uit een .MAS-bestand", .fromFileButton = "Importeren",
    .badPlan = "Deze toets kan niet worden uitgedeeld:", .link = "Link voor de klas", .results = "Resultaten",
    .noPasses = "Nog geen resultaat.", .date = "Datum", .pupil = "Leerling", .points = "Punten", .total = "Totaal",
    .grade = "Punten (van 20)", .first = "Eerste", .last = "Laatste", .best = "Beste",
    .downloadCsv = "CSV downloaden", .remove = "Verwijderen", .removeQuestion = "Dit resultaat verwijderen?",
    .removeButton = "Resultaat verwijderen", .cancel = "Annuleren", .gradesDistribution = "Verdeling van de scores",
    .meanShare = "Gemiddeld aandeel van de punten per regel", .gradesOverTime = "Scores in de loop van de tijd",
    .back = "Terug", .notFound = "Deze pagina bestaat niet.",
    .badText = "De naam moet 1 tot 80 tekens hebben, zonder stuurteken.",
    .badForm = "Dit formulier komt niet van deze server.", .unavailable = "De database is niet beschikbaar.",
    .passesCount = "Pogingen", .rename = "Hernoemen", .mergeInto = "Samenvoegen met",
    .nameTaken = "Een andere leerling van de klas heeft deze naam."};

}  // namespace

// The reference is to a constant that lives as long as the program, so a caller may keep it across
// requests, and it has nothing to free. There is no failing case: whatever the value of language,
// some table comes back. Language::Dutch, for example, gives kDutch, whose htmlLang "nl" ends up
// in the lang attribute of kLayout.
const PageTexts& pageTextsOf(Language language) {
    // There is no default label, so a compiler that warns about enumerators missing from a switch
    // can point here when a language is added to the enum. A default would silence that warning,
    // and the new language would quietly show French.
    switch (language) {
        case Language::English: return kEnglish;
        case Language::German: return kGerman;
        case Language::Spanish: return kSpanish;
        case Language::Italian: return kItalian;
        case Language::Dutch: return kDutch;
        // French leaves the switch instead of returning, so that one return below serves both
        // French and a value that matches no case.
        case Language::French: break;
    }
    // Needed even though the languages are listed above: an enum can hold a value that is none of
    // its enumerators, and running off the end of a function that returns a reference is undefined
    // behaviour.
    return kFrench;
}
