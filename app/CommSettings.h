#pragma once
// The "Serial Port Settings" dialog. Its one instance also holds the serial settings in
// effect for the whole run: the Hardware command reads them through the getters, and OK
// stores them in section CommPortSettings of the options file.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ini_file.h"
#include "serial_devices.h"
#include "serial_settings.h"

namespace tellora {

class TCommSettingsForm : public QDialog {
  Q_OBJECT

 public:
  // The serial devices listed after the nine COM ports, asked for each time the dialog opens.
  using TDeviceScan = std::function<std::vector<std::string>()>;

  // Loads the settings from the options file at iniPath.
  explicit TCommSettingsForm(
      std::string iniPath, QWidget* parent = nullptr,
      TDeviceScan scanDevices = [] { return SerialDevicesPresent(); });

  // The settings in effect, for the Hardware command.
  const TSerialSettings& Settings() const { return FSettings; }

  QString GetConnector() const { return QString::fromStdString(FSettings.Connector); }
  QString GetBaudRate() const { return QString::fromStdString(FSettings.BaudRate); }
  QString GetDataBits() const { return QString::fromStdString(FSettings.DataBits); }
  std::int32_t GetWriteDelay() const { return FSettings.WriteDelayMs; }
  // Parity and stop-bits codes as TCommPort takes them; kUnknownLineCode for a text that is
  // none of the list's items.
  std::uint8_t GetParity() const;
  std::uint8_t GetStopBits() const;

  // Designer names, so that a test can drive the dialog as a user does.
  QPushButton* OKButton;
  QPushButton* CancelButton;
  QGroupBox* PortSettingsGroup;
  QLabel* Label5;
  QComboBox* CommPortComboBox;
  QLabel* Label1;
  QComboBox* BaudRateComboBox;
  QLabel* Label2;
  QComboBox* DataBitsComboBox;
  QLabel* Label3;
  QComboBox* ParityComboBox;
  QLabel* Label4;
  QComboBox* StopBitsComboBox;
  QGroupBox* OptionsGroup;
  QLabel* Label6;
  QLineEdit* WriteDelayMaskEdit;
  QLabel* WriteDelayUnitLabel;
  QCheckBox* WaitForEachAllophoneCheckBox;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TSerialSettings FSettings;
  TIniFile FIni;
  TDeviceScan FScanDevices;

  void BuildComponents();
  // Lists the COM ports, each with its device, and the serial devices present now.
  void ListConnectors();
  // The connector is picked from the list or typed; an item stands for the name it lists.
  void CommPortComboBoxChange(const QString& text);
  void SelectConnector(const std::string& connector);
  void FormCreate();
  void FormActivate();
  void OKButtonClick();
  void CancelButtonClick();
  void WriteDelayMaskEditChange(const QString& text);
  void WaitForEachAllophoneCheckBoxClick(bool checked);

  void LoadSettings();
  static void SelectItem(QComboBox* list, const std::string& text);
};

}  // namespace tellora

// The one settings dialog, created at start-up right after the main window.
extern tellora::TCommSettingsForm* CommSettingsForm;
