// Feeds arbitrary bytes to the test-file reader: whatever it reads lies in the editor's
// ranges and comes back unchanged through the file's own bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "teacher/plan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const TestPlan plan = parseTestFile(bytes);
    for (const TestRow& r : plan.rows) {
        REQUIRE(r.exercise >= 0 && r.exercise <= kLastExercise);
        REQUIRE(r.level >= kMinLevel && r.level <= kMaxLevel);
        REQUIRE(r.questionCount >= kMinQuestionCount && r.questionCount <= kMaxQuestionCount);
        REQUIRE(r.coefficient >= kMinCoefficient && r.coefficient <= kMaxCoefficient);
    }
    REQUIRE(parseTestFile(testFileBytes(plan)) == plan);
    return 0;
}
