/*
 * Lets the page code ask for a language once and then read each wording as a plain field of the
 * set it gets back.
 */
#pragma once
// The words of the teacher's pages in the program's six languages.

#include <string_view>

#include "platform/texts.h"

struct PageTexts {
    std::string_view htmlLang, title, signIn, login, password, signInButton, signOut, wrongSignIn, waitSignIn;
    std::string_view classes, noClasses, newClass, className, make, joinCode, pupils, assignments, noAssignments;
    std::string_view newAssignment, assignmentName, row, exercise, none, level, questions, coefficient, fromFile,
        fromFileButton, badPlan, link, results, noPasses, date, pupil, points, total, grade, first, last, best,
        downloadCsv, remove, removeQuestion, removeButton, cancel, gradesDistribution, meanShare, gradesOverTime,
        back, notFound, badText, badForm, unavailable, passesCount, rename, mergeInto, nameTaken;
    std::string_view school, teachers, teacher, noTeachers, addTeacher, newPassword, resetPassword, schoolClasses,
        removeTeacherQuestion, removeTeacherButton, removeTeacherWarning, badLogin, badPassword, loginTaken, readOnly,
        classesCount;
};

const PageTexts& pageTextsOf(Language language);
