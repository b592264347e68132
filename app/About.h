#pragma once
// The About box: name, version, what makes the sound, licence and credits.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* owner = nullptr);

  void OKClick();

 private:
  QLabel* Image2;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label11;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label6;
  QPushButton* OK;
};

extern TAboutForm* AboutForm;

// The library that plays the sound, with the version loaded at run time.
QString SoundLibraryName();
