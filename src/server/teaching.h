#pragma once
// The teacher's acts that both the JSON API and the pages offer.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "server/app.h"

struct SigninOutcome {
    std::string token;   // the new session's token; "" when refused
    int64_t wait_s = 0;  // refused without a try: so many seconds to wait
};
// Checks the password (Argon2id, the same time whether the login exists or not) under the
// slowdown of failures per login and per address; a right one opens a session.
SigninOutcome trySignIn(App& app, const httplib::Request& req, const std::string& login, const std::string& password);

// A new class of the teacher with a fresh join code; none when no free code was found.
std::optional<SchoolClass> addClassNamed(App& app, int64_t teacherId, const std::string& name);

// 36 numbers in the order of a ".MAS" file: each row's exercise, level, questions, coefficient.
TestPlan planFromNumbers(const std::array<int, 4 * kTestRows>& numbers);

struct AssignOutcome {
    std::optional<Assignment> made;
    std::string problem;  // why not
};
// Hands the plan to the class as a new assignment, when it is within the test editor's ranges.
AssignOutcome assignPlan(App& app, const std::string& classId, const std::string& name, const TestPlan& plan);

// What an account may do with a class: its teacher changes it, the administrator of the
// teacher's school reads it, and anyone else meets no such class.
enum class Reach { None, Read, Change };
Reach classReach(App& app, const TeacherCaller& caller, const SchoolClass& schoolClass);
// The classes an account sees: a teacher's own, an administrator's those of the school.
std::vector<SchoolClass> visibleClasses(App& app, const TeacherCaller& caller);

// An administrator's acts on the teachers of their school.
enum class AccountChange { Done, BadLogin, BadPassword, Taken, NoSuchTeacher };
// A teacher of the administrator's school; none for anyone else's or for an administrator.
std::optional<Teacher> managedTeacher(App& app, const TeacherCaller& admin, int64_t teacherId);
AccountChange addSchoolTeacher(App& app, const TeacherCaller& admin, const std::string& login,
                               const std::string& password);
AccountChange resetTeacherPassword(App& app, const TeacherCaller& admin, int64_t teacherId,
                                   const std::string& password);
AccountChange removeSchoolTeacher(App& app, const TeacherCaller& admin, int64_t teacherId);
