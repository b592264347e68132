#pragma once
// The modal questions and reports of the main window. Tests put a scripted stand-in in their place.

#include <QString>

#include <exception>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;

  // Shows the configured file dialog (to save or to open); the chosen file, or an empty name when
  // the user cancels.
  virtual QString RunFileDialog(QFileDialog& dialog) = 0;

  // Tells the user in plain words that something failed; detail (internal codes, for a report)
  // is shown only when asked for.
  virtual void ShowError(QWidget* parent, const QString& text,
                         const QString& detail = QString()) = 0;
};

// Makes Qt's own file dialog wide enough for its columns and the names whole.
void FitFileDialog(QFileDialog& dialog);

// The real dialogs of the desktop.
class TDesktopDialogs : public TUserDialogs {
 public:
  QString RunFileDialog(QFileDialog& dialog) override;
  void ShowError(QWidget* parent, const QString& text, const QString& detail = QString()) override;
};

// Tells the user in plain words what ended a command: speaking, saving or sending to the serial
// port named connector.
void ShowCommandFailure(TUserDialogs& dialogs, QWidget* parent, std::exception_ptr failure,
                        const std::string& connector);

// Why the sound output failed, when that is what failure is (an AudioOutputError).
std::optional<QString> SoundFailure(std::exception_ptr failure);
