/*
 * Turns a voice into its name and a name back into a voice; the second compares with what the
 * first returns, so the spelling stands in one place.
 */
#include "platform/voice.h"

#include <cctype>
#include <string>

const char* voiceName(Voice voice) {
    return voice == Voice::Soft ? "soft" : "square";
}

std::optional<Voice> voiceFromName(std::string_view name) {
    std::string lowered(name);
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the inner cast.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A voice added to the enum must be added here too, or its name is not recognized.
    for (Voice voice : {Voice::Square, Voice::Soft})
        if (lowered == voiceName(voice)) return voice;
    return std::nullopt;
}
