/*
 * Turns plans, pass rows and roles into the text the stores keep, and back. Writers and readers
 * come in pairs that must agree on order: exercise, level, question count and coefficient for a
 * plan's row, points and possible for a pass's. Parsing is told not to throw, so text that is not
 * JSON ends in the reader's empty result.
 */
#include "server/stored_texts.h"

#include <nlohmann/json.hpp>

std::string planText(const TestPlan& plan) {
    nlohmann::json numbers = nlohmann::json::array();
    for (const TestRow& r : plan.rows)
        for (int v : {r.exercise, r.level, r.questionCount, r.coefficient}) numbers.push_back(v);
    return numbers.dump();
}

TestPlan planOf(const std::string& text) {
    const nlohmann::json numbers = nlohmann::json::parse(text, nullptr, false);
    TestPlan plan;
    if (!numbers.is_array() || numbers.size() != 4 * kTestRows) return plan;
    for (int r = 0; r < kTestRows; ++r) {
        TestRow& row = plan.rows[r];
        for (int16_t* field : {&row.exercise, &row.level, &row.questionCount, &row.coefficient}) {
            // The pointer difference gives 0 to 3, which needs the four fields to lie side by side
            // in TestRow in this order: row 2's coefficient is number 2 * 4 + 3 = 11.
            const nlohmann::json& v = numbers[static_cast<size_t>(r * 4 + (field - &row.exercise))];
            *field = v.is_number_integer() ? static_cast<int16_t>(v.get<int>()) : 0;
        }
    }
    return plan;
}

std::string rowsText(const std::array<PassRow, kTestRows>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const PassRow& r : rows) list.push_back({r.points, r.possible});
    return list.dump();
}

std::array<PassRow, kTestRows> rowsOf(const std::string& text) {
    std::array<PassRow, kTestRows> rows{};
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array() || list.size() != rows.size()) return rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!list[i].is_array() || list[i].size() != 2) continue;
        rows[i] = {list[i][0].get<int>(), list[i][1].get<int>()};
    }
    return rows;
}

std::string roleText(Role role) {
    return role == Role::Administrator ? "admin" : "teacher";
}

Role roleOf(const std::string& text) {
    return text == "admin" ? Role::Administrator : Role::Teacher;
}
