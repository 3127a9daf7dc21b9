#pragma once
// libsndfile writes a float WAV's format chunk without the two-byte size of
// its extension, which the WAV format asks of every coding but plain PCM
// (SoX warns "missing extended part of fmt chunk"). The room it kept for a
// peak chunk follows as a "PAD " chunk: two of its bytes become that field,
// so the file keeps its length and its samples their place.

// Rewrites the header of the WAV file open as `descriptor` in place; a
// header laid out otherwise is left as it is (it is still a WAV file). False
// only when the file could not be read or written.
bool addFloatFormatExtension(int descriptor);
