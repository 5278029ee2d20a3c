#include "server/page_texts.h"

namespace {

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

}  // namespace

const PageTexts& pageTextsOf(Language language) {
    switch (language) {
        case Language::English: return kEnglish;
        case Language::German: return kGerman;
        case Language::French: break;
    }
    return kFrench;
}
