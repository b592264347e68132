// Options > Voice: the choice between the samples and the smooth voice, and the smooth voice's
// rate and pitch, are used by Speak and Save and kept in the options file for the next start.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
  // Opens Options > Voice..., lets set change the dialog as a user would, and presses OK (or
  // Cancel).
  void Choose(const std::function<void(TVoiceSettingsForm*)>& set, bool ok = true) {
    test::WhenModalOpens<TVoiceSettingsForm>([set, ok](TVoiceSettingsForm* form) {
      QVERIFY(QTest::qWaitForWindowActive(form));  // for its access keys
      set(form);
      QTest::mouseClick(ok ? form->OKButton : form->CancelButton, Qt::LeftButton);
    });
    Find<QAction>("VoiceSettings1")->trigger();
  }
  // The voice the dialog shows when it opens.
  TVoiceChoice Shown() {
    TVoiceChoice shown;
    Choose([&shown](TVoiceSettingsForm* form) { shown = form->Shown(); }, false);
    return shown;
  }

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
    QCOMPARE(Shown().kind, tellora::VoiceKind::Samples);
    QCOMPARE(Spoken(), SampleFrames());
  }

  void theChoiceIsUsedAndKeptForTheNextStart() {
    StartWindow();
    Choose([](TVoiceSettingsForm* form) { QTest::mouseClick(form->SmoothRadio, Qt::LeftButton); });
    QCOMPARE(Stored("Voice"), std::string("Smooth"));
    QCOMPARE(Spoken(), SmoothFrames({}));

    StartWindow();
    QCOMPARE(Shown().kind, tellora::VoiceKind::Smooth);
    QCOMPARE(Spoken(), SmoothFrames({}));
    Choose([](TVoiceSettingsForm* form) {
      QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
      QTRY_VERIFY(form->SamplesRadio->isChecked());
    });
    QCOMPARE(Stored("Voice"), std::string("Samples"));
    QCOMPARE(Spoken(), SampleFrames());
    QVERIFY(dialogs->errors.isEmpty());
  }

  void rateAndPitchAreSetInTheVoiceDialogAndSaveUsesThem() {
    WriteIni("[ProgramOptions]\nVoice=Smooth\n");
    StartWindow();
    Choose([](TVoiceSettingsForm* form) {
      QCOMPARE(form->RateSpinBox->value(), 170);
      QCOMPARE(form->PitchSpinBox->value(), 110);
      form->RateSpinBox->setValue(120);
      form->PitchSpinBox->setValue(150);
    });
    QCOMPARE(Stored("VoiceRate"), std::string("120"));
    QCOMPARE(Stored("VoicePitch"), std::string("150"));

    StartWindow();
    QCOMPARE(Spoken(), SmoothFrames({120, 150}));
    const QString saved = folder->filePath("saved.wav");
    dialogs->answerFile = [&](QFileDialog&) { return saved; };
    Find<QLineEdit>("Edit1")->setText(kText);
    Find<QAction>("Save1")->trigger();
    const QByteArray wav = test::ContentsOf(saved);
    const std::vector<std::int16_t> expected =
        tellora::RenderToBuffer(tellora::SmoothVoice({120, 150}), CodesOf(kText));
    QCOMPARE(wav.size(), qsizetype(44 + 2 * expected.size()));
    QVERIFY(std::equal(expected.begin(), expected.end(),
                       reinterpret_cast<const std::int16_t*>(wav.constData() + 44)));

    Choose([](TVoiceSettingsForm* form) { form->RateSpinBox->setValue(300); }, false);
    QCOMPARE(Stored("VoiceRate"), std::string("120"));
  }

  // Listen says the input box in the voice the dialog shows, before anything is kept; the
  // smooth voice's settings wait while the samples are chosen.
  void listenSaysTheTextInTheVoiceShown() {
    StartWindow();
    Find<QLineEdit>("Edit1")->setText(kText);
    Choose(
        [this](TVoiceSettingsForm* form) {
          QVERIFY(!form->RateSpinBox->isEnabled());
          QTest::mouseClick(form->ListenButton, Qt::LeftButton);
          QTRY_COMPARE(audio->Frames(), SampleFrames());
          QTest::mouseClick(form->SmoothRadio, Qt::LeftButton);
          QVERIFY(form->RateSpinBox->isEnabled() && form->PitchSpinBox->isEnabled());
          form->RateSpinBox->setValue(120);
          QTest::keyClick(form, Qt::Key_L, Qt::AltModifier);
          QTRY_COMPARE(audio->Frames(), SampleFrames() + SmoothFrames({120, 110}));
        },
        false);
    QCOMPARE(Stored("Voice"), std::string("<missing>"));
    QCOMPARE(Spoken(), SampleFrames());
  }

  // Without samples only the sample voice is silent, and the status line says so while it is the
  // one chosen.
  void theNoVoiceSignFollowsTheChoice() {
    StartWindow(nullptr);
    auto* sign = Find<QLabel>("NoticeLabel");
    QCOMPARE(sign->text(), QString("No voice"));
    QVERIFY(sign->isVisible());
    Choose([](TVoiceSettingsForm* form) { form->SmoothRadio->setChecked(true); });
    QVERIFY(!sign->isVisible());
    QCOMPARE(Spoken(), SmoothFrames({}));
    Choose([](TVoiceSettingsForm* form) { form->SamplesRadio->setChecked(true); });
    QVERIFY(sign->isVisible());
  }

  void valuesOutOfRangeReadAsTheDefaults() {
    WriteIni("[ProgramOptions]\nVoice=Robot\nVoiceRate=1000\nVoicePitch=abc\n");
    StartWindow();
    QCOMPARE(Shown().kind, tellora::VoiceKind::Samples);
    WriteIni("[ProgramOptions]\nVoice=Smooth\nVoiceRate=1000\nVoicePitch=abc\n");
    StartWindow();
    QCOMPARE(Shown(), (TVoiceChoice{tellora::VoiceKind::Smooth, {}}));
    QCOMPARE(Spoken(), SmoothFrames({}));
  }

  // The name of a voice in another case, as a person may type it into the file.
  void theVoiceIsNamedInAnyLetterCase() {
    for (const char* name : {"smooth", "SMOOTH"}) {
      WriteIni(QByteArray("[ProgramOptions]\nVoice=") + name + "\n");
      StartWindow();
      QVERIFY2(Shown().kind == tellora::VoiceKind::Smooth, name);
    }
  }
};

QTEST_MAIN(TestVoiceChoice)
#include "voice_choice_test.moc"
