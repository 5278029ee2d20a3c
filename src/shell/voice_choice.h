#pragma once
// The voice the speaker plays in.

#include "platform/context.h"

// The voice asked for (--voice, the page's choice), else the one "config.KVX" names on its
// second line ("voice soft" or "voice square", in small or capital letters, blanks and tabs
// around the words allowed), else the square: so when there is no such file or line, or the
// line names no voice.
Voice configuredVoice(const Context& ctx);
