#pragma once

// ALSA prints every failed look-up of its configuration on stderr: a machine without a sound
// card got eight lines of "ALSA lib ... cannot find card '0'" at each start. SDL's own error
// says in one line why the sound did not open, and the program reports that, so ALSA's
// messages are turned off in the libasound that SDL has loaded (nothing happens without one).
void silenceAlsaMessages();
