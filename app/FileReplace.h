#pragma once
// Saving a file so that an existing file of the same name is given up only for a complete new one.

#include <QString>

#include <functional>
#include <string>

// The chosen name, with ".wav" appended unless it already ends in .wav in any mix of cases.
QString WithWavExtension(const QString& name);

// Makes a fresh file beside target, has write(path of that file) fill it, and renames it over
// target when write returns true. The fresh file is removed on every other way out.
// Returns what failed in plain words, or an empty text on success.
QString ReplaceFile(const QString& target, const std::function<bool(const std::string& path)>& write);
