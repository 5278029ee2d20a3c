#include "web/page_options.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "shell/startup.h"
#include "teacher/results_file.h"

namespace {

constexpr size_t kPlanNumbers = 36;

// A number as the test file holds one: a 16-bit whole number, "-" before a negative one, leading
// zeros allowed.
bool isNumber(const std::string& token) {
    const size_t first = !token.empty() && token[0] == '-' ? 1 : 0;
    if (first == token.size()) return false;
    long value = 0;
    for (size_t i = first; i < token.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
        value = value * 10 + (token[i] - '0');
        if (value > -long{INT16_MIN}) return false;
    }
    return first ? -value >= INT16_MIN : value <= INT16_MAX;
}

double seedOf(const std::string& text) {
    if (text.empty() || text.size() > 24) return NAN;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value) ? value : NAN;
}

}  // namespace

std::vector<uint8_t> planFromLink(const std::string& value) {
    std::string numbers;
    size_t count = 0, at = 0;
    while (count < kPlanNumbers && at <= value.size()) {
        const size_t dot = std::min(value.find('.', at), value.size());
        const std::string token = value.substr(at, dot - at);
        if (!isNumber(token)) break;
        numbers += (count % 4 == 0 ? "\r\n" : " ") + token;
        ++count;
        at = dot + 1;
    }
    if (count == 0) return {};
    const std::string file = "KVX" + numbers + "\r\n";
    return std::vector<uint8_t>(file.begin(), file.end());
}

std::string testNameOf(const std::string& test, const std::string& plan) {
    if (!planFromLink(plan).empty() && test.find_first_not_of(' ') == std::string::npos) return kLinkedPlanName;
    return test;
}

std::string planFileNameOf(const std::string& test, const std::string& plan) {
    return testFileNameFrom(testNameOf(test, plan));
}

DownloadName downloadName(const std::string& planFile, bool results) {
    DownloadName d;
    const std::string name = results ? resultsFileName(planFile) : planFile;
    if (name.empty() || !name.ends_with(results ? ".CSV" : ".MAS")) return d;
    d.tooLong = name.size() > kLongestFileName;
    if (!d.tooLong) d.name = name;
    return d;
}

PageOptions pageOptions(const std::function<std::string(const char*)>& parameter, const std::string& browserLanguage) {
    PageOptions o;
    const std::optional<Language> browsers = languageFromCode(browserLanguage.substr(0, 2));
    o.language = languageFromCode(parameter("lang")).value_or(browsers.value_or(Language::English));
    const std::string plan = parameter("plan");
    o.testName = testNameOf(parameter("test"), plan);
    o.givenPlan = planFromLink(plan);
    o.seed = seedOf(parameter("seed"));
    o.pupil = parameter("pupil");
    return o;
}
