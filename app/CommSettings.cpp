#include "CommSettings.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <span>
#include <string_view>

#include "AccessibleNames.h"
#include "DesignPixels.h"
#include "comm_port.h"
#include "hardware_output.h"
#include "serial_settings.h"

tellora::TCommSettingsForm* CommSettingsForm = nullptr;

namespace tellora {

namespace {

const QStringList kComPorts = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:"};
// 56000 rather than 57600, as the list has always offered.
const QStringList kBaudRates = {"150",  "300",  "600",   "1200",  "2400",
                                "4800", "9600", "19200", "38400", "56000"};
const QStringList kDataBits = {"5", "6", "7", "8"};

QStringList Listed(std::span<const std::string_view> names) {
  QStringList list;
  for (const std::string_view name : names) list << QString::fromLatin1(name.data(), name.size());
  return list;
}

const QStringList kParities = Listed(kParityNames);
const QStringList kStopBits = Listed(kStopBitsNames);

QRect DesignRect(const QWidget* widget, int left, int top, int width, int height) {
  return {Design(widget, left), Design(widget, top), Design(widget, width), Design(widget, height)};
}

constexpr int kListLeft = 112;
constexpr int kRowHeight = 21;

// A caption right-aligned before the control of its row, whatever the font's width.
QLabel* RowLabel(const QString& text, QWidget* parent, int top) {
  auto* label = new QLabel(text, parent);
  label->adjustSize();
  const int right = Design(parent, kListLeft - 6);
  const int middle = Design(parent, top) + Design(parent, kRowHeight) / 2;
  label->move(right - label->width(), middle - label->height() / 2);
  return label;
}

// A pick-only list; the setting follows each pick the user makes, and nothing else.
QComboBox* PlacedList(const QStringList& items, QWidget* parent, int top, std::string& setting) {
  auto* list = new QComboBox(parent);
  list->addItems(items);
  list->setGeometry(DesignRect(parent, kListLeft, top, 145, kRowHeight));
  QObject::connect(list, &QComboBox::activated, list,
                   [list, &setting](int) { setting = list->currentText().toStdString(); });
  return list;
}

}  // namespace

TCommSettingsForm::TCommSettingsForm(std::string iniPath, QWidget* parent, TDeviceScan scanDevices)
    : QDialog(parent), FIni(std::move(iniPath)), FScanDevices(std::move(scanDevices)) {
  NameListsByTheirCaptions();
  BuildComponents();
  FormCreate();
}

void TCommSettingsForm::BuildComponents() {
  setWindowTitle("Serial Port Settings");
  setFixedSize(Design(this, 378), Design(this, 289));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

  OKButton = new QPushButton("&OK", this);
  OKButton->setGeometry(DesignRect(this, 296, 16, 75, 25));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TCommSettingsForm::OKButtonClick);
  CancelButton = new QPushButton("&Cancel", this);
  CancelButton->setGeometry(DesignRect(this, 296, 48, 75, 25));
  connect(CancelButton, &QPushButton::clicked, this, &TCommSettingsForm::CancelButtonClick);

  PortSettingsGroup = new QGroupBox("Port Settings", this);
  PortSettingsGroup->setGeometry(DesignRect(this, 8, 8, 281, 193));
  Label5 = RowLabel("Co&nnector:", PortSettingsGroup, 24);
  CommPortComboBox = new QComboBox(PortSettingsGroup);
  CommPortComboBox->setGeometry(DesignRect(PortSettingsGroup, kListLeft, 24, 145, kRowHeight));
  // A device that is not listed (a pseudo-terminal, an adapter under another name) can be typed.
  CommPortComboBox->setEditable(true);
  CommPortComboBox->setInsertPolicy(QComboBox::NoInsert);
  // What is typed stays as typed, and Enter is OK, as in the other boxes.
  CommPortComboBox->setCompleter(nullptr);
  connect(CommPortComboBox, &QComboBox::activated, this, [this](int index) {
    FSettings.Connector = CommPortComboBox->itemData(index).toString().toStdString();
  });
  connect(CommPortComboBox->lineEdit(), &QLineEdit::textEdited, this,
          &TCommSettingsForm::CommPortComboBoxChange);
  ListConnectors();
  Label1 = RowLabel("&Bits Per Second:", PortSettingsGroup, 56);
  BaudRateComboBox = PlacedList(kBaudRates, PortSettingsGroup, 56, FSettings.BaudRate);
  Label2 = RowLabel("&Data Bits:", PortSettingsGroup, 88);
  DataBitsComboBox = PlacedList(kDataBits, PortSettingsGroup, 88, FSettings.DataBits);
  Label3 = RowLabel("&Parity:", PortSettingsGroup, 120);
  ParityComboBox = PlacedList(kParities, PortSettingsGroup, 120, FSettings.Parity);
  Label4 = RowLabel("&Stop Bits:", PortSettingsGroup, 152);
  StopBitsComboBox = PlacedList(kStopBits, PortSettingsGroup, 152, FSettings.StopBits);

  OptionsGroup = new QGroupBox("Options", this);
  OptionsGroup->setGeometry(DesignRect(this, 8, 208, 281, 73));
  Label6 = RowLabel("&Write Delay", OptionsGroup, 16);
  WriteDelayMaskEdit = new QLineEdit(OptionsGroup);
  WriteDelayMaskEdit->setGeometry(DesignRect(this, kListLeft, 16, 39, kRowHeight));
  WriteDelayMaskEdit->setMaxLength(4);
  // Digits only, so every text the user can leave here is a delay of 0 to 9999 ms.
  WriteDelayMaskEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), WriteDelayMaskEdit));
  connect(WriteDelayMaskEdit, &QLineEdit::textChanged, this,
          &TCommSettingsForm::WriteDelayMaskEditChange);
  WriteDelayUnitLabel = new QLabel("ms", OptionsGroup);
  WriteDelayUnitLabel->adjustSize();
  WriteDelayUnitLabel->move(
      WriteDelayMaskEdit->geometry().right() + Design(this, 6),
      WriteDelayMaskEdit->geometry().center().y() - WriteDelayUnitLabel->height() / 2);
  WriteDelayMaskEdit->setToolTip("Milliseconds to wait after each code");
  // For a board that cannot see the chip's load request: the wait after each code is how long
  // its allophone plays, and the write delay is not used.
  WaitForEachAllophoneCheckBox = new QCheckBox("W&ait for each allophone", OptionsGroup);
  WaitForEachAllophoneCheckBox->adjustSize();
  WaitForEachAllophoneCheckBox->move(Design(this, kListLeft), Design(this, 42));
  connect(WaitForEachAllophoneCheckBox, &QCheckBox::clicked, this,
          &TCommSettingsForm::WaitForEachAllophoneCheckBoxClick);

  // Each caption names its control, for screen readers too.
  // clang-format off
  const std::pair<QLabel*, QWidget*> rows[] = {
      {Label5, CommPortComboBox}, {Label1, BaudRateComboBox}, {Label2, DataBitsComboBox},
      {Label3, ParityComboBox},   {Label4, StopBitsComboBox}, {Label6, WriteDelayMaskEdit}};
  // clang-format on
  // A list is named by its caption, not by the item it shows.
  for (const auto& [label, control] : rows) {
    label->setBuddy(control);
    control->setAccessibleName(label->text().remove('&').remove(':'));
  }
  WriteDelayMaskEdit->setAccessibleName("Write Delay in milliseconds");

  setTabOrder(OKButton, CancelButton);
  setTabOrder(CancelButton, CommPortComboBox);
  setTabOrder(CommPortComboBox, BaudRateComboBox);
  setTabOrder(BaudRateComboBox, DataBitsComboBox);
  setTabOrder(DataBitsComboBox, ParityComboBox);
  setTabOrder(ParityComboBox, StopBitsComboBox);
  setTabOrder(StopBitsComboBox, WriteDelayMaskEdit);
  setTabOrder(WriteDelayMaskEdit, WaitForEachAllophoneCheckBox);
}

void TCommSettingsForm::ListConnectors() {
  CommPortComboBox->clear();
  const auto add = [this](const std::string& connector) {
    CommPortComboBox->addItem(QString::fromStdString(connector + DeviceNote(connector)),
                              QString::fromStdString(connector));
  };
  for (const QString& port : kComPorts) add(port.toStdString());
  if (FScanDevices)
    for (const std::string& device : FScanDevices()) add(device);
  // The list opens wide enough for the longest name, however narrow the box.
  QAbstractItemView* view = CommPortComboBox->view();
  view->setMinimumWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width());
}

// A typed item text stands for its name, so that "COM2: (/dev/ttyS1)" is stored as "COM2:".
void TCommSettingsForm::CommPortComboBoxChange(const QString& text) {
  const QString typed = text.trimmed();
  const int item = CommPortComboBox->findText(typed, Qt::MatchFixedString);
  FSettings.Connector =
      (item >= 0 ? CommPortComboBox->itemData(item).toString() : typed).toStdString();
  CommPortComboBox->setToolTip(CommPortComboBox->currentText());
}

// The stored name selects its item; a name the list does not have is shown as it stands.
void TCommSettingsForm::SelectConnector(const std::string& connector) {
  const int item = CommPortComboBox->findData(QString::fromStdString(connector), Qt::UserRole,
                                              Qt::MatchFixedString);
  CommPortComboBox->setCurrentIndex(item);
  if (item < 0) CommPortComboBox->setEditText(QString::fromStdString(connector));
  CommPortComboBox->setToolTip(CommPortComboBox->currentText());
}

void TCommSettingsForm::FormCreate() { LoadSettings(); }

// Each showing starts from the file, dropping choices that were not saved with OK, and lists the
// devices plugged in by then.
void TCommSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// The focus starts on the first setting each time, wherever it was left.
void TCommSettingsForm::FormActivate() {
  ListConnectors();
  LoadSettings();
  CommPortComboBox->setFocus();
}

void TCommSettingsForm::OKButtonClick() {
  try {
    SaveSerialSettings(FIni, FSettings);
  } catch (const EIniWriteError& error) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error.what()));
    return;  // stays open, so the user can try again or cancel
  }
  accept();
}

// The fields keep what the user picked: the Hardware command uses it until the next showing.
void TCommSettingsForm::CancelButtonClick() { reject(); }

void TCommSettingsForm::WriteDelayMaskEditChange(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    FSettings.WriteDelayMs = 0;
    return;
  }
  try {
    FSettings.WriteDelayMs = StrToInt(trimmed.toStdString());
  } catch (const EConvertError&) {
    // Not a number: the delay in force stays.
  }
}

void TCommSettingsForm::WaitForEachAllophoneCheckBoxClick(bool checked) {
  FSettings.WaitForEachAllophone = checked;
  WriteDelayMaskEdit->setEnabled(!checked);
}

void TCommSettingsForm::LoadSettings() {
  FSettings = LoadSerialSettings(FIni);
  SelectConnector(FSettings.Connector);
  SelectItem(BaudRateComboBox, FSettings.BaudRate);
  SelectItem(DataBitsComboBox, FSettings.DataBits);
  SelectItem(ParityComboBox, FSettings.Parity);
  SelectItem(StopBitsComboBox, FSettings.StopBits);
  WriteDelayMaskEdit->setText(QString::number(FSettings.WriteDelayMs));
  WaitForEachAllophoneCheckBox->setChecked(FSettings.WaitForEachAllophone);
  WriteDelayMaskEdit->setEnabled(!FSettings.WaitForEachAllophone);
}

// Selecting does not count as a pick: the setting keeps the text exactly as it was read.
void TCommSettingsForm::SelectItem(QComboBox* list, const std::string& text) {
  // -1, no selection, for a text that no item matches.
  list->setCurrentIndex(list->findText(QString::fromStdString(text), Qt::MatchFixedString));
}

std::uint8_t TCommSettingsForm::GetParity() const { return ParityCode(FSettings.Parity); }

std::uint8_t TCommSettingsForm::GetStopBits() const { return StopBitsCode(FSettings.StopBits); }

}  // namespace tellora
