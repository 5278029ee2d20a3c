/*
 * Turns the values of the page's address into the options the program starts with, and turns a
 * plan file back into a link value and download names. pageOptions reads each parameter through
 * the callback it is given; the plan text goes both to testNameOf, which may name the test after
 * it, and to planFromLink, which builds the file's bytes. Values that can't be used fall back to
 * an empty result, NaN or English instead of raising an error. The functions keep no state between
 * calls.
 */
#include "web/page_options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "shell/startup.h"
#include "teacher/results_file.h"

namespace {

// A number as the test file holds one: a 16-bit whole number, "-" before a negative one, leading
// zeros allowed.
bool isNumber(const std::string& token) {
    const size_t first = !token.empty() && token[0] == '-' ? 1 : 0;
    if (first == token.size()) return false;
    long value = 0;
    for (size_t i = first; i < token.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
        value = value * 10 + (token[i] - '0');
        // Stops as soon as the value passes 32768, so a long run of digits can't overflow the
        // long: "99999" is refused at its fifth digit.
        if (value > -long{INT16_MIN}) return false;
    }
    // The loop lets 32768 through for both signs; only "-32768" fits in 16 bits.
    return first ? -value >= INT16_MIN : value <= INT16_MAX;
}

// strtod must use up the whole text: "12" gives 12, while "12x", "inf" and a text of more than 24
// characters give NaN.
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
    // at may equal the size, where substr still gives an empty token; after the last token it is
    // one past the size, which ends the loop.
    while (count < kLinkNumbers && at <= value.size()) {
        const size_t dot = std::min(value.find('.', at), value.size());
        const std::string token = value.substr(at, dot - at);
        // A bad token ends the plan but keeps what came before: "1.2.x.4" gives 1 and 2.
        if (!isNumber(token)) break;
        // Each row of four starts on a new line, the first one right after "KVX".
        numbers += (count % 4 == 0 ? "\r\n" : " ") + token;
        ++count;
        at = dot + 1;
    }
    if (count == 0) return {};
    const std::string file = "KVX" + numbers + "\r\n";
    return std::vector<uint8_t>(file.begin(), file.end());
}

std::string testNameOf(const std::string& test, const std::string& plan) {
    // A name of blanks alone counts as none, but only a plan with at least one number replaces it.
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

std::string testNameOfFile(const std::string& planFile) {
    return planFile.ends_with(".MAS") ? planFile.substr(0, planFile.size() - 4) : planFile;
}

namespace {

// The separators of a plan file's numbers as the browser reads the file (windows-1252): the
// white space of a script (tab, line feed, vertical tab, form feed, carriage return, blank,
// no-break space) and the comma.
bool planSeparator(uint8_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0xA0 || c == ',';
}

bool wholeNumber(const std::string& token) {
    const size_t digits = token.starts_with('-') ? 1 : 0;
    return token.size() > digits && token.find_first_not_of("0123456789", digits) == std::string::npos;
}

}  // namespace

std::string planLinkValue(const std::vector<uint8_t>& planFile) {
    size_t i = 0;
    while (i < planFile.size() && planSeparator(planFile[i]) && planFile[i] != ',') ++i;
    if (planFile.size() - i >= 3 && std::equal(planFile.begin() + static_cast<std::ptrdiff_t>(i),
                                               planFile.begin() + static_cast<std::ptrdiff_t>(i + 3), "KVX"))
        i += 3;
    std::string value, token;
    size_t numbers = 0;
    const auto take = [&] {
        if (wholeNumber(token) && numbers < kLinkNumbers) {
            value += (numbers++ ? "." : "") + token;
        }
        token.clear();
    };
    for (; i < planFile.size(); ++i) {
        if (planSeparator(planFile[i])) take();
        else token += static_cast<char>(planFile[i]);
    }
    // The last number may have no separator after it.
    take();
    return value;
}

Language pageLanguage(const std::string& asked, const std::string& browserLanguage) {
    // "fr-CA" is looked up as "fr".
    const std::optional<Language> browsers = languageFromCode(browserLanguage.substr(0, 2));
    return languageFromCode(asked).value_or(browsers.value_or(Language::English));
}

PageOptions pageOptions(const std::function<std::string(const char*)>& parameter,
                        const std::string& browserLanguage) {
    PageOptions o;
    o.language = pageLanguage(parameter("lang"), browserLanguage);
    const std::string plan = parameter("plan");
    o.testName = testNameOf(parameter("test"), plan);
    o.givenPlan = planFromLink(plan);
    o.seed = seedOf(parameter("seed"));
    o.pupil = parameter("pupil");
    return o;
}
