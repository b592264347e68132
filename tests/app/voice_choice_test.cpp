// Options > Voice: the choice between the samples and the smooth voice, and the smooth voice's
// rate and pitch, are used by Speak and Save and kept in the options file for the next start.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "MainForm.h"
#include "VoiceSettings.h"
#include "app_test_support.h"
#include "ini_file.h"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"

namespace {

const QString kText = QStringLiteral("Hello, world.");

std::vector<tellora::Code> CodesOf(const QString& text) {
  tellora::Translator translator;
  tellora::CodeString codes;
  translator.Translate(text.toStdString(), codes);
  return {codes.begin(), codes.end()};
}

std::size_t SmoothFrames(const tellora::SmoothSettings& settings) {
  return tellora::RenderToBuffer(tellora::SmoothVoice(settings), CodesOf(kText)).size();
}

}  // namespace

class TestVoiceChoice : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  QString iniPath;
  test::TRecordingOutput* audio = nullptr;
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;

  template <typename T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  std::string Stored(const char* key) {
    return tellora::TIniFile(iniPath.toStdString()).ReadString("ProgramOptions", key, "<missing>");
  }
  void WriteIni(const QByteArray& text) {
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Start-up as the program does it, with the options file as it is now.
  void StartWindow(std::shared_ptr<const tellora::SampleVoice> voice = test::TestVoice()) {
    auto recording = std::make_unique<test::TRecordingOutput>();
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    audio = recording.get();
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(std::move(voice), std::move(recording), std::move(scripted));
    Form1 = window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // The frames Speak plays for the text.
  std::size_t Spoken() {
    const std::size_t before = audio->Frames();
    Find<QLineEdit>("Edit1")->setText(kText);
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!window->CommandRunning(), 20000); }();
    return audio->Frames() - before;
  }
  std::size_t SampleFrames() { return CodesOf(kText).size() * test::kTestSampleFrames; }

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    iniPath = folder->filePath("tellora.ini");
    qputenv("TELLORA_CONFIG", QFile::encodeName(iniPath));
  }

  void cleanup() {
    Form1 = nullptr;
    window.reset();
  }

  void aFileWithoutTheKeyMeansSamples() {
    WriteIni("[ProgramOptions]\nEnableHardware=0\n");
    StartWindow();
    QVERIFY(Find<QAction>("VoiceSamples1")->isChecked());
    QVERIFY(!Find<QAction>("VoiceSmooth1")->isChecked());
    QCOMPARE(Spoken(), SampleFrames());
  }

  void theChoiceIsUsedAndKeptForTheNextStart() {
    StartWindow();
    Find<QAction>("VoiceSmooth1")->trigger();
    QCOMPARE(Stored("Voice"), std::string("Smooth"));
    QCOMPARE(Spoken(), SmoothFrames({}));

    StartWindow();
    QVERIFY(Find<QAction>("VoiceSmooth1")->isChecked());
    QCOMPARE(Spoken(), SmoothFrames({}));
    Find<QAction>("VoiceSamples1")->trigger();
    QCOMPARE(Stored("Voice"), std::string("Samples"));
    QCOMPARE(Spoken(), SampleFrames());
    QVERIFY(dialogs->errors.isEmpty());
  }

  void rateAndPitchAreSetInTheVoiceDialogAndSaveUsesThem() {
    WriteIni("[ProgramOptions]\nVoice=Smooth\n");
    StartWindow();
    test::WhenModalOpens<TVoiceSettingsForm>([](TVoiceSettingsForm* form) {
      QCOMPARE(form->RateSpinBox->value(), 170);
      QCOMPARE(form->PitchSpinBox->value(), 110);
      form->RateSpinBox->setValue(120);
      form->PitchSpinBox->setValue(150);
      QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    Find<QAction>("VoiceSettings1")->trigger();
    QCOMPARE(Stored("VoiceRate"), std::string("120"));
    QCOMPARE(Stored("VoicePitch"), std::string("150"));

    StartWindow();
    QCOMPARE(Spoken(), SmoothFrames({120, 150}));
    const QString saved = folder->filePath("saved.wav");
    dialogs->answerSave = [&](QFileDialog&) { return saved; };
    Find<QLineEdit>("Edit1")->setText(kText);
    Find<QAction>("Save1")->trigger();
    const QByteArray wav = test::ContentsOf(saved);
    const std::vector<std::int16_t> expected =
        tellora::RenderToBuffer(tellora::SmoothVoice({120, 150}), CodesOf(kText));
    QCOMPARE(wav.size(), qsizetype(44 + 2 * expected.size()));
    QVERIFY(std::equal(expected.begin(), expected.end(),
                       reinterpret_cast<const std::int16_t*>(wav.constData() + 44)));

    test::WhenModalOpens<TVoiceSettingsForm>([](TVoiceSettingsForm* form) {
      form->RateSpinBox->setValue(300);
      QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    Find<QAction>("VoiceSettings1")->trigger();
    QCOMPARE(Stored("VoiceRate"), std::string("120"));
  }

  // Without samples only the sample voice is silent, and the status line says so while it is the
  // one chosen.
  void theNoVoiceSignFollowsTheChoice() {
    StartWindow(nullptr);
    auto* sign = Find<QLabel>("NoticeLabel");
    QCOMPARE(sign->text(), QString("No voice"));
    QVERIFY(sign->isVisible());
    Find<QAction>("VoiceSmooth1")->trigger();
    QVERIFY(!sign->isVisible());
    QCOMPARE(Spoken(), SmoothFrames({}));
    Find<QAction>("VoiceSamples1")->trigger();
    QVERIFY(sign->isVisible());
  }

  void valuesOutOfRangeReadAsTheDefaults() {
    WriteIni("[ProgramOptions]\nVoice=Robot\nVoiceRate=1000\nVoicePitch=abc\n");
    StartWindow();
    QVERIFY(Find<QAction>("VoiceSamples1")->isChecked());
    WriteIni("[ProgramOptions]\nVoice=Smooth\nVoiceRate=1000\nVoicePitch=abc\n");
    StartWindow();
    QCOMPARE(Spoken(), SmoothFrames({}));
  }

  // The name of a voice in another case, as a person may type it into the file.
  void theVoiceIsNamedInAnyLetterCase() {
    for (const char* name : {"smooth", "SMOOTH"}) {
      WriteIni(QByteArray("[ProgramOptions]\nVoice=") + name + "\n");
      StartWindow();
      QVERIFY2(Find<QAction>("VoiceSmooth1")->isChecked(), name);
    }
  }
};

QTEST_MAIN(TestVoiceChoice)
#include "voice_choice_test.moc"
