// Feeds arbitrary bytes to the test-file reader: whatever it reads lies in the editor's
// ranges and comes back unchanged through the file's own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "teacher/test_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const TestPlan plan = parseTestFile(bytes);
    for (const TestRow& r : plan.rows) {
        if (r.exercise < 0 || r.exercise > kLastExercise) std::abort();
        if (r.level < kMinLevel || r.level > kMaxLevel) std::abort();
        if (r.questionCount < kMinQuestionCount || r.questionCount > kMaxQuestionCount) std::abort();
        if (r.coefficient < kMinCoefficient || r.coefficient > kMaxCoefficient) std::abort();
    }
    if (!(parseTestFile(testFileBytes(plan)) == plan)) std::abort();
    return 0;
}
