#pragma once
// The speaker's voices: the PC speaker's square wave, and a softer one, a triangle, whose
// harmonics fall off twice as steeply (1/k² against the square's 1/k), for a class that
// listens all lesson long. Both play the same tones on the same samples.

#include <optional>
#include <string_view>

enum class Voice { Square, Soft };

// "square" or "soft".
const char* voiceName(Voice voice);
// The voice of that name, in small or capital letters; none for any other text.
std::optional<Voice> voiceFromName(std::string_view name);
