#pragma once
// Sound files made by the tests themselves: pure tones of a known pitch and
// length, so that what reaches the sink can be checked against them.

#include <QString>

namespace TestSounds {

// A 16-bit mono PCM WAV file holding a sine tone. False when it cannot be written.
bool writeToneWav(const QString &path, double frequencyHz, double seconds, int rate = 44100);

// Encodes a sine tone into the format named by the path's extension (.mp3,
// .wma, .ogg, .flac) with gst-launch-1.0. Returns an empty string on success,
// otherwise what went wrong.
QString encodeTone(const QString &path, double frequencyHz, double seconds);

// Writes bytes to a file; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestSounds
