/*
 * Completes a save name: "a.WaV" is kept, "a" becomes "a.wav".
 */
#include "SaveName.h"

QString WithWavExtension(const QString& name) {
  return name.right(4).toUpper() == QLatin1String(".WAV") ? name : name + QLatin1String(".wav");
}
