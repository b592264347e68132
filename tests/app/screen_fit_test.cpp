// Every window on a small screen, 800 x 600, and on a large one at a scale of 2 (960 x 540 to
// the windows): each lies on the screen whole, with its controls at their size, and what can
// scroll scrolls only where it must.
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "About.h"
#include "Allophones.h"
#include "CommSettings.h"
#include "MainForm.h"
#include "Reader.h"
#include "UserGuide.h"
#include "VoiceSettings.h"
#include "app_test_support.h"

class TestScreenFit : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm1> window;

  // The window lies on the screen, and no control of it is squeezed below the size it asks for.
  static void ExpectFits(QWidget* shown) {
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect room = shown->screen()->availableGeometry();
    QVERIFY2(room.contains(shown->frameGeometry()),
             qPrintable(QString("%1: %2 x %3 at %6,%7 on %4 x %5")
                            .arg(shown->objectName())
                            .arg(shown->frameGeometry().width())
                            .arg(shown->frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())
                            .arg(shown->frameGeometry().x())
                            .arg(shown->frameGeometry().y())));
    for (auto* button : shown->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(shown)) continue;
      QVERIFY2(button->width() >= button->minimumSizeHint().width(),
               qPrintable(button->objectName()));
    }
  }

 private slots:
  void init() {
    window = std::make_unique<TForm1>(test::TestVoice(), nullptr,
                                      std::make_unique<test::TScriptedDialogs>());
    Form1 = window.get();
    window->show();
  }
  void cleanup() {
    window.reset();
    Form1 = nullptr;
  }

  void theMainWindowAndItsDialogsFit() {
    ExpectFits(window.get());
    TAboutForm about(window.get());
    about.show();
    ExpectFits(&about);
    tellora::TCommSettingsForm settings(tellora::DefaultIniPath(), window.get(),
                                        [] { return std::vector<std::string>{}; });
    settings.show();
    ExpectFits(&settings);
    test::WhenModalOpens<TVoiceSettingsForm>([](TVoiceSettingsForm* voice) {
      ExpectFits(voice);
      voice->reject();
    });
    window->findChild<QAction*>("VoiceSettings1")->trigger();
  }

  // The three columns of allophones stand side by side; they scroll, if at all, up and down.
  void theAllophonesWindowFitsWithAllItsColumns() {
    test::WhenModalOpens<TAllophonesForm>([](TAllophonesForm* allophones) {
      ExpectFits(allophones);
      auto* groups = allophones->findChild<QScrollArea*>();
      QVERIFY(groups != nullptr);
      QVERIFY(!groups->horizontalScrollBar()->isVisible());
      for (const char* name : {"AA", "BB1", "YY2", "PA5"}) {
        QPushButton* button = allophones->AllophoneButton(name);
        QVERIFY2(button->x() + button->width() <= groups->viewport()->width(), name);
      }
      allophones->accept();
    });
    window->findChild<QAction*>("Allophones1")->trigger();
  }

  void theReaderAndTheGuideFit() {
    window->ReadText1Click();
    ExpectFits(window->Reader());
    window->findChild<QAction*>("WebSite1")->trigger();  // the offscreen platform has no browser
    auto* guide = window->findChild<TUserGuideForm*>("UserGuideForm");
    QVERIFY(guide != nullptr);
    ExpectFits(guide);
  }

  // The file dialog shows long file names whole, on a screen of any size.
  void theFileDialogShowsWholeNames() {
    QTemporaryDir folder;
    const QString longName = "another-long-file-name-here.wav";
    for (const QString& name : {longName, QString("a.wav")})
      QFile(folder.filePath(name)).open(QIODevice::WriteOnly);
    QFileDialog dialog(window.get());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Wave Files (*.wav)");
    dialog.setDirectory(folder.path());
    FitFileDialog(dialog);
    dialog.show();
    ExpectFits(&dialog);
    auto* files = dialog.findChild<QTreeView*>("treeView");
    QVERIFY(files != nullptr);
    QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
    const int needed = files->fontMetrics().horizontalAdvance(longName) + files->iconSize().width();
    QVERIFY2(files->header()->sectionSize(0) > needed,
             qPrintable(QString("%1 < %2").arg(files->header()->sectionSize(0)).arg(needed)));
  }
};

QTEST_MAIN(TestScreenFit)
#include "screen_fit_test.moc"
