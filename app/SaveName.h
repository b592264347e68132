#pragma once

#include <QString>

// The name a WAV file is saved under: the chosen name, with ".wav" appended unless it already
// ends in .wav in any mix of cases.
QString WithWavExtension(const QString& name);
