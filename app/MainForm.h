#pragma once
// The main window: the input box, the hex output, the commands and the menu.

#include <QMainWindow>

#include <memory>

#include "UserDialogs.h"

class QAction;
class QFileDialog;
class TAboutForm;
class TAllophonesForm;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

namespace tellora {
class AudioOutput;
class TCommSettingsForm;
class TSP0256Emulator;
class Voice;
}  // namespace tellora

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // voice speaks (null: silence) on output (null: the window works without sound).
  TForm1(std::shared_ptr<const tellora::Voice> voice, std::unique_ptr<tellora::AudioOutput> output,
         std::unique_ptr<TUserDialogs> dialogs, QWidget* owner = nullptr);
  ~TForm1() override;

  // The serial settings dialog and the About box that the window's menu opens; main wires them.
  void UseDialogs(tellora::TCommSettingsForm* commSettings, TAboutForm* about);

  // Translates the input box, shows the codes in the output box, and lets waiting events run once.
  void TranslateInput();

  void Button1Click();
  void TestPhonemes2Click();
  void Allophones1Click();
  void Save1Click();
  void Exit1Click();
  void CancelButtonClick();
  void WebSite1Click();
  void About1Click();
  void FormActivate();

  void hardwareButtonClick();
  void EnableSerialPort1Click();
  void SerialPort1Click();
  void SendToHardware();
  void LoadOptions();
  void SaveOptions();

  // The address that WebSite1 opens, fixed when the program is built.
  static QString HomePage();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* hardwareButton;
  QPushButton* CancelButton;
  QStatusBar* StatusBar1;
  QFileDialog* SaveDialog;

  QMenu* File1;
  QAction* Save1;
  QAction* N3;
  QAction* Exit1;
  QMenu* Options1;
  QAction* TestPhonemes2;
  QAction* Allophones1;
  QAction* N2;
  QAction* EnableSerialPort1;
  QAction* SerialPort1;
  QMenu* Help1;
  QAction* WebSite1;
  QAction* N1;
  QAction* About1;

  // Declared before the engine, which speaks through it until it is deleted.
  std::unique_ptr<tellora::AudioOutput> FOutput;
  std::unique_ptr<tellora::TSP0256Emulator> Emulator;
  std::unique_ptr<TUserDialogs> FDialogs;
  tellora::TCommSettingsForm* FCommSettings = nullptr;
  TAboutForm* FAbout = nullptr;
  TAllophonesForm* FAllophones = nullptr;  // made when first opened
  bool FPlaced = false;

  void CreateControls();
  void CreateMenu();
  void ConnectHandlers();
  // Runs a handler; an exception that leaves it is shown in a message box and the program goes on.
  void Guarded(void (TForm1::*handler)());
};

extern TForm1* Form1;
