#pragma once
// What the page's address asks for: ?lang=fr, en, de, es, it or nl (else the browser's
// language: French for fr-*, German for de-*, Spanish for es-*, Italian for it-*, Dutch for
// nl-*, English otherwise), ?test=NAME (the test editor
// on NAME.MAS), ?plan= (a whole plan in the link: its 36 numbers in the file's order, exercise,
// level, questions and coefficient of each row, separated by dots; the editor starts on it as
// a new plan not yet saved), ?seed=N (the random generator's seed), ?pupil=NAME (who takes a
// teacher's test).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/texts.h"

struct PageOptions {
    Language language = Language::English;
    std::string testName;            // the command-line tail: "" for the menu
    std::vector<uint8_t> givenPlan;  // a test file's bytes, or empty
    double seed = NAN;               // NaN: seeded from the clock
    std::string pupil;
};

// The page's language: the one asked for (?lang=, any case), else the browser's (its language
// tag's first two letters), else English.
Language pageLanguage(const std::string& asked, const std::string& browserLanguage);

// parameter gives the value of a parameter of the address, "" when it is not there.
PageOptions pageOptions(const std::function<std::string(const char*)>& parameter, const std::string& browserLanguage);

// The bytes of a test file holding the plan of a ?plan= value; empty when it holds no number.
std::vector<uint8_t> planFromLink(const std::string& value);

// The name under which a plan from a link opens when the address names no test.
constexpr const char* kLinkedPlanName = "PLAN";

// The test's name (the command-line tail) of an address's ?test= and ?plan= values.
std::string testNameOf(const std::string& test, const std::string& plan);

// The ?test= value that opens the plan's file planFile ("T1.MAS" gives "T1").
std::string testNameOfFile(const std::string& planFile);

// The numbers a link holds at most: a plan's 9 rows of 4.
constexpr size_t kLinkNumbers = 36;

// The ?plan= value that carries the plan of a test file's bytes: its whole numbers after the
// file's "KVX" (those of its first 36 fields that are numbers), joined by dots.
std::string planLinkValue(const std::vector<uint8_t>& planFile);

// The name of the plan's file that the program opens for those values, as it makes it from its
// command line ("dictée" gives "DICTéE.MAS": only the letters a to z become capitals); "" when
// they name no test.
std::string planFileNameOf(const std::string& test, const std::string& plan);

// The longest file name the page hands the browser to save: 255 bytes, what the usual file
// systems hold.
constexpr size_t kLongestFileName = 255;

struct DownloadName {
    std::string name;      // "" when there is none, or when it is too long
    bool tooLong = false;  // longer than kLongestFileName
};

// The name under which the page offers the plan's file planFile ("T1.MAS"), or its results
// ("T1.CSV") when results.
DownloadName downloadName(const std::string& planFile, bool results);
