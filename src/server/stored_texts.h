#pragma once
// A plan, a pass's rows and an account's role as the stores keep them (and as an export carries them): JSON
// arrays of numbers, the same text in every database.

#include <array>
#include <string>

#include "server/store.h"

std::string planText(const TestPlan& plan);
// An unreadable text gives an empty plan.
TestPlan planOf(const std::string& text);

std::string rowsText(const std::array<PassRow, kTestRows>& rows);
// An unreadable text gives rows of nothing.
std::array<PassRow, kTestRows> rowsOf(const std::string& text);

// "teacher" or "admin"; any other text is a teacher's, who may do the least.
std::string roleText(Role role);
Role roleOf(const std::string& text);
