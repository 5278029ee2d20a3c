/*
 * Finds a language's text record and its two-letter code, turns a code back into a language, and
 * looks up interval names. French is the fallback of both switches, so a value outside the enum
 * also gets French. languageFromCode compares with what languageCode returns, so the codes are
 * spelled in one place only.
 */
#include "platform/texts.h"

#include <cctype>
#include <string>

const Texts& textsOf(Language language) {
    switch (language) {
        case Language::English: return kEnglishTexts;
        case Language::German: return kGermanTexts;
        case Language::Spanish: return kSpanishTexts;
        case Language::Italian: return kItalianTexts;
        case Language::Dutch: return kDutchTexts;
        case Language::French: break;
    }
    return kFrenchTexts;
}

std::string_view languageCode(Language language) {
    switch (language) {
        case Language::English: return "en";
        case Language::German: return "de";
        case Language::Spanish: return "es";
        case Language::Italian: return "it";
        case Language::Dutch: return "nl";
        case Language::French: break;
    }
    return "fr";
}

std::optional<Language> languageFromCode(std::string_view code) {
    std::string lowered(code);
    // tolower is undefined for negative values other than EOF, which a plain char may hold for a
    // non-ASCII byte.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Language language : kLanguages)
        if (lowered == languageCode(language)) return language;
    return std::nullopt;
}

std::string_view intervalName(const Texts& texts, int entry) {
    if (entry >= 1 && entry <= kFirstColumnsEntries)
        return texts.intervalsFirstColumns[static_cast<size_t>(entry - 1)].text;
    // Entry 19 is the first of the last column: 19 - 18 - 1 = index 0.
    if (entry > kFirstColumnsEntries && entry <= kIntervalNames)
        return texts.intervalsLastColumn[static_cast<size_t>(entry - kFirstColumnsEntries - 1)].text;
    return "";
}
