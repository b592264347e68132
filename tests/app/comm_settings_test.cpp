// The serial settings dialog on the offscreen platform, with its options file in a temporary
// folder.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CommSettings.h"

using tellora::TCommSettingsForm;

namespace {

// Picks an item as the user does: the list changes and reports the pick.
void Pick(QComboBox* list, const QString& text) {
  // findText compares the whole item text by default, so a port needs its full caption such as
  // "COM3: (/dev/ttyS2)", and gives -1 when nothing matches.
  const int index = list->findText(text);
  // A failed check in a helper marks the test as failed but returns only from the helper; the
  // calling test runs on.
  QVERIFY2(index >= 0, qPrintable(text));
  list->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for picks by the user, so the signal
  // is sent by hand.
  emit list->activated(index);
}

// Answers the next message box with OK, keeping its text.
void AnswerNextMessageBox(QString* text) {
  // The timer is set before the click that opens the box and fires inside the box's own event
  // loop, since the click does not return until the box is closed. If no box is up yet, the
  // function arms itself again, and other events get their turn in between. The string pointed to
  // must live until the box has been answered.
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return AnswerNextMessageBox(text);  // not up yet
    *text = box->text();
    box->accept();
  });
}

}  // namespace

// Each test builds its own form on the options file at path and works its widgets as a user would.
// Two things are then compared separately: the form's getters, which tell what is in force now,
// and Stored(), which tells what is on the disk. Many tests rest on the two differing, since a
// change takes effect at once but reaches the file only with OK.
class CommSettingsFormTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder;
  // Set anew by init() for each test and data row; the file need not exist.
  QString path;

  // Replaces the whole file. The QFile closes when it goes out of scope, so a form built after
  // this call reads the complete text.
  void WriteIni(const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Opens the file afresh on each call, so it sees the disk and not the form's state. The default
  // "<missing>" tells an absent key from one stored empty.
  QString Stored(const QString& key) const {
    return QString::fromStdString(
        tellora::TIniFile(path.toStdString())
            .ReadString("CommPortSettings", key.toStdString(), "<missing>"));
  }

 private slots:
  // Runs before each test function and before each of its data rows.
  void init() {
    // The tag is null in a test without data rows. With one it joins the file name: the row "hex"
    // of writeDelayFromTheFile uses writeDelayFromTheFilehex.ini.
    const char* tag = QTest::currentDataTag();
    path = folder.filePath(QString(QTest::currentTestFunction()) + (tag ? tag : "") + ".ini");
    QFile::remove(path);
  }

  // Each showing starts on the first setting, wherever the focus was left; a screen reader names
  // each control by its caption, and the write delay says its unit.
  void startsOnTheFirstSettingAndNamesEach() {
    TCommSettingsForm form(path.toStdString(), nullptr, [] { return std::vector<std::string>{}; });
    // The first pass leaves the focus on OK before hiding, so the second pass shows that the focus
    // is put back and not merely right at the start.
    for (int showing = 0; showing < 2; ++showing) {
      form.show();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      QWidget* focus = form.focusWidget();
      // The connector box is editable, so the focus may be reported on the box or on the line edit
      // inside it; either counts.
      QVERIFY(focus == form.CommPortComboBox || focus == form.CommPortComboBox->lineEdit());
      form.OKButton->setFocus();
      form.hide();
    }
    const std::pair<QWidget*, QString> named[] = {
        {form.CommPortComboBox, "Connector"},
        {form.BaudRateComboBox, "Bits Per Second"},
        {form.DataBitsComboBox, "Data Bits"},
        {form.ParityComboBox, "Parity"},
        {form.StopBitsComboBox, "Stop Bits"},
        {form.WriteDelayMaskEdit, "Write Delay in milliseconds"}};
    for (const auto& [control, name] : named)
      QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
    QAccessibleInterface* rate = QAccessible::queryAccessibleInterface(form.BaudRateComboBox);
    QCOMPARE(rate->text(QAccessible::Value), QString("9600"));  // the item is its value
    QCOMPARE(rate->role(), QAccessible::ComboBox);
    QCOMPARE(form.WriteDelayUnitLabel->text(), QString("ms"));
    // right() is the last pixel column inside the field, so the unit must begin beyond it.
    QVERIFY(form.WriteDelayUnitLabel->x() > form.WriteDelayMaskEdit->geometry().right());
    QVERIFY(form.OptionsGroup->rect().contains(form.WriteDelayUnitLabel->geometry()));
  }

  void withoutAFileShowsTheDefaults() {
    // The third argument supplies the device names; here it reports one device, to be listed after
    // the fixed COM ports.
    TCommSettingsForm form(path.toStdString(), nullptr,
                           [] { return std::vector<std::string>{"/dev/ttyUSB0"}; });
    form.show();
    QCOMPARE(form.CommPortComboBox->currentText(), "COM1: (/dev/ttyS0)");
    QCOMPARE(form.BaudRateComboBox->currentText(), "9600");
    QCOMPARE(form.DataBitsComboBox->currentText(), "8");
    QCOMPARE(form.ParityComboBox->currentText(), "None");
    QCOMPARE(form.StopBitsComboBox->currentText(), "1");
    QCOMPARE(form.WriteDelayMaskEdit->text(), "100");
    QVERIFY(!form.WaitForEachAllophoneCheckBox->isChecked());
    QVERIFY(form.WriteDelayMaskEdit->isEnabled());
    // The list shows the port with its device, but the getter gives the bare name that is stored.
    QCOMPARE(form.GetConnector(), "COM1:");
    QCOMPARE(form.GetWriteDelay(), 100);
    // Parity and stop bits come as codes, not as the shown text: "None" is 0, and one stop bit is
    // 0 as well.
    QCOMPARE(form.GetParity(), 0);
    QCOMPARE(form.GetStopBits(), 0);
    // Nine fixed ports and the one device make 10 items. COM numbers start at 1 and ttyS numbers
    // at 0, so COM9: at index 8 stands for /dev/ttyS8, and the device follows at index 9.
    QCOMPARE(form.CommPortComboBox->count(), 10);
    QCOMPARE(form.CommPortComboBox->itemText(8), "COM9: (/dev/ttyS8)");
    QCOMPARE(form.CommPortComboBox->itemText(9), "/dev/ttyUSB0");
    QCOMPARE(form.windowTitle(), "Serial Port Settings");
    QCOMPARE(form.minimumSize(), form.maximumSize());  // not resizable
    // Each caption lies whole inside its group, before its control, with the desktop's font.
    // clang-format off
    const std::pair<QLabel*, QWidget*> rows[] = {
        {form.Label5, form.CommPortComboBox}, {form.Label1, form.BaudRateComboBox},
        {form.Label2, form.DataBitsComboBox}, {form.Label3, form.ParityComboBox},
        {form.Label4, form.StopBitsComboBox}, {form.Label6, form.WriteDelayMaskEdit}};
    // clang-format on
    for (const auto& [label, control] : rows) {
      // right() is x + width - 1: a caption at x 10 with width 50 ends at 59, so a control at 60
      // passes and one at 59 overlaps.
      QVERIFY2(label->x() >= 0 && label->geometry().right() < control->x(),
               qPrintable(label->text()));
      // A label narrower than its size hint would cut off its text, which can happen when the
      // desktop's font is wider.
      QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
      // geometry() is in the parent's coordinates and rect() of the parent starts at 0,0, so the
      // two can be compared directly.
      QVERIFY2(label->parentWidget()->rect().contains(control->geometry()),
               qPrintable(label->text()));
    }
    QVERIFY(form.rect().contains(form.OKButton->geometry()));
    QVERIFY(form.OptionsGroup->rect().contains(form.WaitForEachAllophoneCheckBox->geometry()));
    QVERIFY(form.WaitForEachAllophoneCheckBox->width() >=
            form.WaitForEachAllophoneCheckBox->sizeHint().width());
    QVERIFY(form.rect().contains(form.OptionsGroup->geometry()));
    QVERIFY(!QFile::exists(path));  // nothing written until OK
  }

  void cancelKeepsThePickInForceWithoutWriting() {
    TCommSettingsForm form(path.toStdString());
    form.show();
    Pick(form.CommPortComboBox, "COM3: (/dev/ttyS2)");
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // Cancel closes the dialog but does not take the pick back; COM3: stays in force until the
    // next showing reads the file again.
    QCOMPARE(form.GetConnector(), "COM3:");
    QVERIFY(!QFile::exists(path));
    form.show();  // a new showing starts from the file again
    QCOMPARE(form.GetConnector(), "COM1:");
    QCOMPARE(form.CommPortComboBox->currentText(), "COM1: (/dev/ttyS0)");
  }

  void escapeIsCancel() {
    // The file exists but holds only the connector, so a missing BAUDRate afterwards proves that
    // Escape wrote nothing.
    WriteIni("[CommPortSettings]\nConnector=COM2:\n");
    TCommSettingsForm form(path.toStdString());
    form.show();
    Pick(form.BaudRateComboBox, "300");
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.GetBaudRate(), "300");
    QCOMPARE(Stored("BAUDRate"), "<missing>");
  }

  void okWritesAllSixKeys() {
    // Starts with a foreign section, to show that saving the port settings leaves the other
    // options in the file alone.
    WriteIni("[ProgramOptions]\nEnableHardware=1\n");
    TCommSettingsForm form(path.toStdString());
    form.show();
    // Only two settings are changed. The other four must be written too, with their default
    // values.
    Pick(form.BaudRateComboBox, "19200");
    Pick(form.StopBitsComboBox, "2");
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(Stored("Connector"), "COM1:");
    QCOMPARE(Stored("BAUDRate"), "19200");
    QCOMPARE(Stored("DataBits"), "8");
    QCOMPARE(Stored("Parity"), "None");
    QCOMPARE(Stored("StopBits"), "2");
    QCOMPARE(Stored("WriteDelay"), "100");
    // Stored() reads only the CommPortSettings section, so this key is read directly.
    QCOMPARE(
        tellora::TIniFile(path.toStdString()).ReadString("ProgramOptions", "EnableHardware", ""),
        "1");
  }

  // The check box works as the lists do: in force at once, stored with OK, dropped at the next
  // showing after Cancel. While it is on, the write delay is not used and cannot be edited.
  void waitForEachAllophoneIsStoredWithOk() {
    TCommSettingsForm form(path.toStdString());
    form.show();
    QTest::mouseClick(form.WaitForEachAllophoneCheckBox, Qt::LeftButton);
    QVERIFY(form.Settings().WaitForEachAllophone);
    QVERIFY(!form.WriteDelayMaskEdit->isEnabled());
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    // The tick outlives Cancel in memory, while the file still has no such key.
    QVERIFY(form.Settings().WaitForEachAllophone);
    QCOMPARE(Stored("WaitForEachAllophone"), "<missing>");
    form.show();
    QVERIFY(!form.WaitForEachAllophoneCheckBox->isChecked());
    QVERIFY(!form.Settings().WaitForEachAllophone);
    // The second showing has cleared the box, so this click ticks it again and OK stores 1.
    QTest::mouseClick(form.WaitForEachAllophoneCheckBox, Qt::LeftButton);
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    QCOMPARE(Stored("WaitForEachAllophone"), "1");
    // The disabled delay field is still stored, so its value is not lost while the check box is
    // on.
    QCOMPARE(Stored("WriteDelay"), "100");
    // A second form has no memory of the first, so its tick can come only from the file.
    TCommSettingsForm again(path.toStdString());
    again.show();
    QVERIFY(again.WaitForEachAllophoneCheckBox->isChecked());
    QVERIFY(!again.WriteDelayMaskEdit->isEnabled());
  }

  // Each row gives the stored lines, the item they should select and the code the getter should
  // return. An empty shown text means that no item is selected.
  void storedTextsSelectTheirItemAndGiveTheirCodes_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("parityShown");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("stopBitsShown");
    QTest::addColumn<int>("stopBits");
    // The stored text matches an item whatever its case: "odd" selects "Odd" and gives code 1.
    QTest::newRow("odd lower case")
        << QByteArray("Parity=odd\nStopBits=1.5") << "Odd" << 1 << "1.5" << 1;
    QTest::newRow("Odd") << QByteArray("Parity=Odd\nStopBits=2") << "Odd" << 1 << "2" << 2;
    // StopBits is absent here, so its default "1" is shown, with code 0.
    QTest::newRow("SPACE") << QByteArray("Parity=SPACE") << "Space" << 4 << "1" << 0;
    // Texts that match no item give 0xFF for both codes, so they cannot be mistaken for None or
    // one stop bit.
    QTest::newRow("unknown") << QByteArray("Parity=Weird\nStopBits=3") << "" << 0xFF << "" << 0xFF;
  }
  void storedTextsSelectTheirItemAndGiveTheirCodes() {
    QFETCH(QByteArray, ini);
    WriteIni("[CommPortSettings]\n" + ini + "\n");
    // The form is never shown in this test: the constructor alone has to load the file.
    TCommSettingsForm form(path.toStdString());
    QFETCH(QString, parityShown);
    QFETCH(int, parity);
    QFETCH(QString, stopBitsShown);
    QFETCH(int, stopBits);
    QCOMPARE(form.ParityComboBox->currentText(), parityShown);
    QCOMPARE(int(form.GetParity()), parity);
    QCOMPARE(form.StopBitsComboBox->currentText(), stopBitsShown);
    QCOMPARE(int(form.GetStopBits()), stopBits);
  }

  void aTextNoItemMatchesIsKeptAsItIs() {
    WriteIni("[CommPortSettings]\nBAUDRate=57600\nConnector=/dev/ttyACM3\n");
    TCommSettingsForm form(path.toStdString(), nullptr, {});
    // No item is selected, yet the getter must still return the stored 57600 and not fall back to
    // 9600.
    QCOMPARE(form.BaudRateComboBox->currentIndex(), -1);
    QCOMPARE(form.GetBaudRate(), "57600");
    QCOMPARE(form.GetConnector(), "/dev/ttyACM3");
    QCOMPARE(form.CommPortComboBox->currentText(), "/dev/ttyACM3");  // shown, though not listed
  }

  // The connector is picked or typed; a typed item text counts as its item's name.
  void connectorTakesAPickOrATypedName_data() {
    // Each row fills either typed or picked; the empty one is skipped. stored is the name expected
    // both in force and in the file.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("picked COM port") << ""
                                     << "COM2: (/dev/ttyS1)"
                                     << "COM2:";
    QTest::newRow("picked device") << ""
                                   << "/dev/ttyUSB3"
                                   << "/dev/ttyUSB3";
    QTest::newRow("typed pseudo-terminal") << "/dev/pts/7"
                                           << ""
                                           << "/dev/pts/7";
    // Blanks around a typed name are dropped.
    QTest::newRow("typed with blanks") << "  /dev/ttyACM0 "
                                       << ""
                                       << "/dev/ttyACM0";
    QTest::newRow("typed item text") << "COM4: (/dev/ttyS3)"
                                     << ""
                                     << "COM4:";
    // Typed COM names are kept as typed: "com5:" is not raised to upper case, and "COM12" below
    // gets no colon.
    QTest::newRow("typed COM name in lower case") << "com5:"
                                                  << ""
                                                  << "com5:";
    QTest::newRow("typed COM name without colon") << "COM12"
                                                  << ""
                                                  << "COM12";
  }
  void connectorTakesAPickOrATypedName() {
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    TCommSettingsForm form(path.toStdString(), nullptr,
                           [] { return std::vector<std::string>{"/dev/ttyUSB3"}; });
    form.show();
    if (!picked.isEmpty()) Pick(form.CommPortComboBox, picked);
    if (!typed.isEmpty()) {
      // Selecting the shown text first lets the typing replace it instead of adding to it.
      form.CommPortComboBox->lineEdit()->selectAll();
      QTest::keyClicks(form.CommPortComboBox->lineEdit(), typed);
    }
    // Checked before Enter, since a typed name is in force as soon as it is typed.
    QCOMPARE(form.GetConnector(), stored);
    QTest::keyClick(form.CommPortComboBox, Qt::Key_Return);  // Enter in the box is OK
    QVERIFY(!form.isVisible());
    QCOMPARE(Stored("Connector"), stored);
    // Nine ports and one device. An editable box adds the typed text to its list on Enter by
    // default, which must not happen here.
    QCOMPARE(form.CommPortComboBox->count(), 10);  // nothing typed joins the list
  }

  // Devices plugged in while the program runs are listed when the dialog opens next.
  void eachShowingListsTheDevicesPresentThen() {
    WriteIni("[CommPortSettings]\nConnector=/dev/ttyUSB1\n");
    // The form gets this list by reference and asks for it at each showing, so changing it between
    // showings acts as plugging in. It is declared before the form in order to outlive it.
    std::vector<std::string> present;
    TCommSettingsForm form(path.toStdString(), nullptr, [&present] { return present; });
    form.show();
    // No device is present, so only the nine fixed ports are listed; the stored name is shown all
    // the same.
    QCOMPARE(form.CommPortComboBox->count(), 9);
    QCOMPARE(form.CommPortComboBox->currentText(), "/dev/ttyUSB1");
    form.reject();
    present = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    form.show();
    // Nine ports and two devices; /dev/ttyUSB1 is the second device, hence index 9 + 1 = 10.
    QCOMPARE(form.CommPortComboBox->count(), 11);
    QCOMPARE(form.CommPortComboBox->itemText(10), "/dev/ttyUSB1");
    QCOMPARE(form.CommPortComboBox->currentIndex(), 10);  // the stored one, now listed
    QCOMPARE(form.GetConnector(), "/dev/ttyUSB1");
  }

  void writeDelayFromTheFile_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("delay");
    QTest::newRow("hex") << QByteArray("0x20") << 32;
    // Text that is no number falls back to the default of 100 ms.
    QTest::newRow("not a number") << QByteArray("abc") << 100;
    QTest::newRow("decimal") << QByteArray("250") << 250;
    // The delay is held to 0 to 9999: 12345 becomes 9999 and, below, -5 becomes 0.
    QTest::newRow("beyond four digits") << QByteArray("12345") << 9999;
    // 0x7fffffff is 2147483647, the largest 32-bit int; it must be cut to 9999 like other large
    // values.
    QTest::newRow("largest hex") << QByteArray("0x7fffffff") << 9999;
    QTest::newRow("negative") << QByteArray("-5") << 0;
  }
  void writeDelayFromTheFile() {
    QFETCH(QByteArray, stored);
    WriteIni("[CommPortSettings]\nWriteDelay=" + stored + "\n");
    TCommSettingsForm form(path.toStdString());
    QFETCH(int, delay);
    QCOMPARE(form.GetWriteDelay(), delay);
    QCOMPARE(form.WriteDelayMaskEdit->text(), QString::number(delay));
    form.show();  // shown again, the dialog keeps what it shows in force
    QCOMPARE(form.GetWriteDelay(), delay);
  }

  void writeDelayFollowsTheField() {
    TCommSettingsForm form(path.toStdString());
    form.show();
    form.WriteDelayMaskEdit->selectAll();
    QTest::keyClick(form.WriteDelayMaskEdit, Qt::Key_Delete);
    // An emptied field counts as 0, not as the default of 100.
    QCOMPARE(form.GetWriteDelay(), 0);
    QTest::keyClicks(form.WriteDelayMaskEdit, "25x0");  // the letter is not taken
    QCOMPARE(form.WriteDelayMaskEdit->text(), "250");
    QCOMPARE(form.GetWriteDelay(), 250);
    QTest::keyClicks(form.WriteDelayMaskEdit, "99");  // at most four digits
    // The field holds 250, so the first 9 makes 2509 and the second finds no room.
    QCOMPARE(form.GetWriteDelay(), 2509);
  }

  void aFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen() {
    // A folder in the way makes the writing fail for root too, which a read-only file would not.
    QDir().mkpath(path);  // a folder where the file should be
    TCommSettingsForm form(path.toStdString());
    form.show();
    QString message;
    // This must come before the click, which does not return while the message box is open.
    AnswerNextMessageBox(&message);
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    QVERIFY2(message.startsWith("Unable to write to " + path), qPrintable(message));
    QVERIFY(form.isVisible());
    // init() removes files but not folders, so the test clears its own away.
    QDir().rmdir(path);
  }
};

// The widgets need a QApplication, which this main creates. As the Q_OBJECT class is defined in a
// .cpp file, its moc code is included after it.
QTEST_MAIN(CommSettingsFormTest)
#include "comm_settings_test.moc"
