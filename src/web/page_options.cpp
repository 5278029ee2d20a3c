/*
 * Turns the parameters of the page's address into PageOptions. Bad input raises no error: a wrong
 * language or seed falls back to a default, and a plan is kept up to its first bad number.
 * planFromLink writes the numbers out as the text of a test file, so a linked plan has the same
 * form as one read from disk.
 */
#include "web/page_options.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr size_t kPlanNumbers = 36;
constexpr size_t kLongestNumber = 6;  // "-32768"

bool isNumber(const std::string& token) {
    // Checks only length and form: "999999" passes, though it does not fit 16 bits.
    if (token.empty() || token.size() > kLongestNumber) return false;
    const size_t first = token[0] == '-' ? 1 : 0;
    if (first == token.size()) return false;
    for (size_t i = first; i < token.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
    return true;
}

double seedOf(const std::string& text) {
    if (text.empty() || text.size() > 24) return NAN;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number: "12x" and "1e999" both give NAN.
    return end && *end == '\0' && std::isfinite(value) ? value : NAN;
}

}  // namespace

std::vector<uint8_t> planFromLink(const std::string& value) {
    std::string numbers;
    size_t count = 0, at = 0;
    while (count < kPlanNumbers && at <= value.size()) {
        // Without a further dot, the end of the text stands in for npos, so at becomes size + 1
        // and ends the loop; npos + 1 would wrap to 0 and read the link again.
        const size_t dot = std::min(value.find('.', at), value.size());
        const std::string token = value.substr(at, dot - at);
        if (!isNumber(token)) break;
        // Every fourth number opens a new line: 1.3.10.2.4 becomes KVX, then a line "1 3 10 2",
        // then a line "4".
        numbers += (count % 4 == 0 ? "\r\n" : " ") + token;
        ++count;
        at = dot + 1;
    }
    if (count == 0) return {};
    const std::string file = "KVX" + numbers + "\r\n";
    return std::vector<uint8_t>(file.begin(), file.end());
}

PageOptions pageOptions(const std::function<std::string(const char*)>& parameter, const std::string& browserLanguage) {
    PageOptions o;
    const std::optional<Language> browsers = languageFromCode(browserLanguage.substr(0, 2));
    o.language = languageFromCode(parameter("lang")).value_or(browsers.value_or(Language::English));
    o.testName = parameter("test");
    o.givenPlan = planFromLink(parameter("plan"));
    if (!o.givenPlan.empty() && o.testName.find_first_not_of(' ') == std::string::npos) o.testName = kLinkedPlanName;
    o.seed = seedOf(parameter("seed"));
    o.pupil = parameter("pupil");
    return o;
}
