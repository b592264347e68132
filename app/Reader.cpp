/*
 * Lets the user open, type or drop a text, hear it with the current word marked, see its codes,
 * and save or copy the result. Speak, Resume and a change of voice go through StartReading, which
 * gives the shared engine a TReading over a span of the text. A timer then runs WatchHeard, which
 * marks the word heard and calls ReadingEnded once the engine is silent. Spans count characters of
 * the text box, so the box is read-only during a reading. FPausedAt tells a pause from a stop and
 * must be set before ReadingEnded runs.
 */
#include "Reader.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "AccessibleNames.h"
#include "Background.h"
#include "DesignPixels.h"
#include "FlowLayout.h"
#include "SaveName.h"
#include "hardware_output.h"
#include "sp0256emulator.h"
#include "tellora/render.hpp"

namespace {

using tellora::Design;

// The largest text file the Reader opens: a book is a few MB.
constexpr qint64 kLargestTextBytes = 64 * 1024 * 1024;
// A text that takes a while to save.
constexpr int kLongTextCharacters = 64 * 1024;
// The codes beside the text are those of one paragraph, or of this much of a longer one.
constexpr int kCodesViewCharacters = 2000;

// The file's name comes first, without its folder, as in "notes.txt - Tellora Reader"; with no
// file the program's name stands alone.
QString ReaderTitle(const QString& file) {
  const QString program = QStringLiteral("Tellora Reader");
  return file.isEmpty() ? program : QFileInfo(file).fileName() + QStringLiteral(" - ") + program;
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark dropped), else Latin-1, each byte a
// character, as the command reads them; line ends of any system become line feeds.
QString DecodedText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The result has to land in a QString before hasError is asked: decode returns a proxy that does
  // its work only when it is converted, so holding it in an auto variable would test too early.
  QString text = utf8.decode(bytes);
  // One bad sequence switches the whole file, starting again from the raw bytes. A Latin-1 "été"
  // holds the byte 0xE9 followed by a plain "t", which is not valid UTF-8, so it is read correctly
  // here.
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Pairs go first; the other way round each CR LF would become two line feeds and double the
  // paragraphs. "a\r\nb\rc" ends as "a\nb\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// A local file among what is dragged, if any.
QString DroppedFile(const QMimeData* source) {
  if (source == nullptr || !source->hasUrls()) return {};
  // The first local file wins and the rest are ignored, so dropping three files opens one. Web
  // addresses are passed over and give an empty string, which callers take as "not a file".
  for (const QUrl& url : source->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

// Builds a mark without touching the user's own cursor or selection: the first setPosition drops
// the anchor at begin, the second stretches the selection to end. Both must be positions inside
// the box's document. The colour is made translucent, so a mark looks different from a real
// selection.
QTextEdit::ExtraSelection Marked(QPlainTextEdit* box, int begin, int end) {
  QTextEdit::ExtraSelection mark;
  mark.cursor = QTextCursor(box->document());
  mark.cursor.setPosition(begin);
  mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
  QColor colour = box->palette().color(QPalette::Highlight);
  colour.setAlpha(110);
  mark.format.setBackground(colour);
  return mark;
}

// What stopped a saving that was cancelled.
struct TSavingCancelled {};

}  // namespace

// The box asks this before it accepts a drag, so without the file test a dragged file might be
// refused and insertFromMimeData never reached.
bool TReaderTextBox::canInsertFromMimeData(const QMimeData* source) const {
  return !DroppedFile(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void TReaderTextBox::insertFromMimeData(const QMimeData* source) {
  // A file is announced by a signal instead of being inserted, since otherwise its address would
  // go into the text. Pasting comes through here too, so a file copied in a file manager is opened
  // by Paste.
  if (const QString file = DroppedFile(source); !file.isEmpty()) {
    emit FileDropped(file);
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

// The engine and the dialogs are kept by reference, so both must outlive this window. The steps
// have an order: LoadOptions and UpdateCommands set controls and a menu action that CreateControls
// and CreateMenu make first.
TReaderForm::TReaderForm(tellora::TSP0256Emulator& engine,
                         std::shared_ptr<const tellora::SampleVoice> samples, TUserDialogs& dialogs,
                         QWidget* owner)
    : QMainWindow(owner, Qt::Window),
      FEngine(engine),
      FSamples(std::move(samples)),
      FDialogs(dialogs) {
  setObjectName(QStringLiteral("ReaderForm"));
  setAcceptDrops(true);
  NameListsByTheirCaptions();
  CreateControls();
  CreateMenu();
  FHeardWatch = new QTimer(this);
  FHeardWatch->setInterval(kEndWatchMs);
  connect(FHeardWatch, &QTimer::timeout, this, &TReaderForm::WatchHeard);
  LoadOptions();
  ShowTitle();
  UpdateCommands();
  // Quitting the program need not close this window, so its place is saved here as well. A window
  // already closed has saved its place in closeEvent and is skipped.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (isVisible()) KeepPlace();
  });
  // Esc stops the reading, as it stops the main window's commands.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (Speaking() || Paused()) StopReading();
  });
}

// The engine's sound is the reading's until it is stopped.
TReaderForm::~TReaderForm() {
  // Only the sound is stopped. ReadingEnded is left out, as it would update controls and emit
  // signals from a window that is being destroyed.
  if (Speaking()) FEngine.Stop();
}

void TReaderForm::CreateControls() {
  auto* client = new QWidget(this);
  const auto button = [this, client](const char* name, const QString& caption,
                                     void (TReaderForm::*action)()) {
    auto* created = new QPushButton(caption, client);
    created->setObjectName(QLatin1String(name));
    connect(created, &QPushButton::clicked, this, action);
    return created;
  };
  SpeakButton = button("SpeakButton", QStringLiteral("&Speak"), &TReaderForm::SpeakButtonClick);
  SpeakButton->setToolTip(
      QStringLiteral("Read the selection, or from the word at the cursor to the end"));
  PauseButton = button("PauseButton", QStringLiteral("&Pause"), &TReaderForm::PauseButtonClick);

  auto* voiceLabel = new QLabel(QStringLiteral("&Voice:"), client);
  VoiceBox = new QComboBox(client);
  VoiceBox->setObjectName(QStringLiteral("VoiceBox"));
  // The index in this box is used as the voice elsewhere: Voice, LoadOptions and UpdateCommands
  // take 1 for the smooth voice, so kVoiceKinds must keep it second.
  for (const tellora::VoiceKind kind : tellora::kVoiceKinds)
    VoiceBox->addItem(QString::fromStdString(tellora::VoiceTitle(kind)));
  voiceLabel->setBuddy(VoiceBox);
  auto* rateLabel = new QLabel(QStringLiteral("&Rate:"), client);
  RateSpinBox = new QSpinBox(client);
  RateSpinBox->setObjectName(QStringLiteral("RateSpinBox"));
  RateSpinBox->setRange(static_cast<int>(tellora::SmoothSettings::kMinRateWpm),
                        static_cast<int>(tellora::SmoothSettings::kMaxRateWpm));
  RateSpinBox->setSuffix(QStringLiteral(" words/min"));
  rateLabel->setBuddy(RateSpinBox);
  auto* pitchLabel = new QLabel(QStringLiteral("P&itch:"), client);
  PitchSpinBox = new QSpinBox(client);
  PitchSpinBox->setObjectName(QStringLiteral("PitchSpinBox"));
  PitchSpinBox->setRange(static_cast<int>(tellora::SmoothSettings::kMinPitchHz),
                         static_cast<int>(tellora::SmoothSettings::kMaxPitchHz));
  PitchSpinBox->setSuffix(QStringLiteral(" Hz"));
  pitchLabel->setBuddy(PitchSpinBox);
  for (QSpinBox* box : {RateSpinBox, PitchSpinBox}) {
    box->setKeyboardTracking(false);  // a number typed counts once it is whole
    box->setToolTip(QStringLiteral("The smooth voice's; the samples speak as the chip does."));
  }
  // How words are said: the main window's choice, which this changes too.
  auto* pronounceLabel = new QLabel(QStringLiteral("Pro&nounce:"), client);
  PronounceBox = new QComboBox(client);
  PronounceBox->setObjectName(QStringLiteral("PronounceBox"));
  PronounceBox->addItems({QStringLiteral("Letter rules"), QStringLiteral("Dictionary")});
  PronounceBox->setToolTip(
      QStringLiteral("The letter rules say words as the chip does; the dictionary as people do"));
  pronounceLabel->setBuddy(PronounceBox);
  PronounceBox->setAccessibleName(QStringLiteral("Pronounce"));
  // The box only asks for a change; what is really in use comes back through ShowPronunciation.
  // The activated signal is sent for a user's choice and not for setCurrentIndex, so the answer
  // does not set off another request.
  connect(PronounceBox, &QComboBox::activated, this, [this](int index) {
    emit PronunciationChosen(index == 1 ? tellora::Pronunciation::Dictionary
                                        : tellora::Pronunciation::Rules);
  });
  auto* codesLabel = new QLabel(QStringLiteral("C&odes as:"), client);
  CodesFormatBox = new QComboBox(client);
  CodesFormatBox->setObjectName(QStringLiteral("CodesFormatBox"));
  CodesFormatBox->addItems({QStringLiteral("Hex"), QStringLiteral("Names")});
  codesLabel->setBuddy(CodesFormatBox);
  VoiceBox->setAccessibleName(QStringLiteral("Voice"));
  CodesFormatBox->setAccessibleName(QStringLiteral("Codes as"));

  TextBox = new TReaderTextBox(client);
  TextBox->setObjectName(QStringLiteral("TextBox"));
  TextBox->setPlaceholderText(
      QStringLiteral("Type or paste a text, open a file (Ctrl+O) or drop one here"));
  TextBox->setAccessibleName(QStringLiteral("Text"));
  TextBox->setTabChangesFocus(true);  // Tab goes on to the codes, as everywhere else
  CodesBox = new QPlainTextEdit(client);
  CodesBox->setObjectName(QStringLiteral("CodesBox"));
  CodesBox->setReadOnly(true);
  CodesBox->setAccessibleName(QStringLiteral("Codes of the paragraph"));
  auto* texts = new QSplitter(Qt::Horizontal, client);
  texts->setObjectName(QStringLiteral("Splitter"));
  texts->addWidget(TextBox);
  texts->addWidget(CodesBox);
  texts->setStretchFactor(0, 2);
  texts->setStretchFactor(1, 1);
  texts->setChildrenCollapsible(false);

  // The controls go on in a second row where the window is too narrow for one; a caption stays
  // with its control.
  auto* controls = new QWidget(client);
  auto* flow = new TFlowLayout(controls);
  flow->setContentsMargins(0, 0, 0, 0);
  // Moves the parts into a widget of their own, so that the flow layout wraps them as one item and
  // a label cannot end up on a different row from its control.
  const auto together = [controls](std::initializer_list<QWidget*> parts) {
    auto* group = new QWidget(controls);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : parts) {
      part->setParent(group);
      row->addWidget(part);
    }
    return group;
  };
  flow->addWidget(together({SpeakButton, PauseButton}));
  for (const auto& [label, control] : {std::pair<QLabel*, QWidget*>{voiceLabel, VoiceBox},
                                       {rateLabel, RateSpinBox},
                                       {pitchLabel, PitchSpinBox},
                                       {pronounceLabel, PronounceBox},
                                       {codesLabel, CodesFormatBox}})
    flow->addWidget(together({label, control}));
  auto* page = new QVBoxLayout(client);
  page->addWidget(controls);
  page->addWidget(texts, 1);
  setCentralWidget(client);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);

  FOpenDialog = new QFileDialog(this);
  FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  FOpenDialog->setWindowTitle(QStringLiteral("Open Text File"));
  FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FOpenDialog->setFileMode(QFileDialog::ExistingFile);
  FOpenDialog->setNameFilters(
      {QStringLiteral("Text files (*.txt *.text *.md)"), QStringLiteral("All files (*)")});
  FSaveDialog = new QFileDialog(this);
  FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  FSaveDialog->setWindowTitle(QStringLiteral("Save WAV File"));
  FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  FSaveDialog->setFileMode(QFileDialog::AnyFile);
  FSaveDialog->setNameFilter(QStringLiteral("Wave Files (*.wav)"));

  connect(TextBox, &TReaderTextBox::FileDropped, this, &TReaderForm::OpenFile);
  // The codes follow the cursor, a moment after it rests.
  auto* codesLater = new QTimer(this);
  // Single shot and restarted by each signal, so a burst of typing or cursor moves translates the
  // paragraph once, 150 ms after the last of them, instead of at each key.
  codesLater->setSingleShot(true);
  codesLater->setInterval(150);
  connect(codesLater, &QTimer::timeout, this, [this] { ShowCodes(); });
  for (auto signal : {&QPlainTextEdit::cursorPositionChanged, &QPlainTextEdit::textChanged})
    connect(TextBox, signal, codesLater, [this, codesLater] {
      // During a reading ShowHeard moves the cursor itself and refreshes the codes when needed, so
      // the timer would only repeat that work.
      if (!Speaking()) codesLater->start();
    });
  // ShowCodes skips a span that it already shows, but an edit can change the text and leave the
  // span alike, as when "cat" becomes "dog". The span {-1, -1} matches no paragraph, so the next
  // call translates again.
  connect(TextBox, &QPlainTextEdit::textChanged, this, [this] { FCodesSpan = {-1, -1}; });
  connect(TextBox, &QPlainTextEdit::selectionChanged, this, &TReaderForm::UpdateCommands);
  connect(CodesFormatBox, &QComboBox::activated, this, [this] {
    FOptions.CodeNames = CodesFormatBox->currentIndex() == 1;
    // The span stays the same while its codes are to be written differently, so it is forgotten
    // first. ShowHeard follows ShowCodes because refilling the box drops the mark on the codes of
    // the current word.
    FCodesSpan = {-1, -1};
    ShowCodes(FHeardWord ? std::optional(FHeardWord->begin) : std::nullopt);
    ShowHeard(FHeardWord);
    SaveOptions();
  });
  connect(VoiceBox, &QComboBox::activated, this, &TReaderForm::VoiceChange);
  // These signals also come when a program sets the value, not only from the user; LoadOptions
  // blocks them for that reason.
  for (QSpinBox* box : {RateSpinBox, PitchSpinBox})
    connect(box, &QSpinBox::valueChanged, this, &TReaderForm::VoiceChange);
}

void TReaderForm::CreateMenu() {
  menuBar()->setObjectName(QStringLiteral("ReaderMenu"));
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("ReaderFile1"));
  // Returns the action, so that a caller can add a shortcut or keep the pointer. The action may be
  // a member function or a lambda; either is dropped with the window, which is the receiver of the
  // connection.
  const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto&& action) {
    QAction* created = menu->addAction(caption);
    created->setObjectName(QLatin1String(name));
    connect(created, &QAction::triggered, this, action);
    return created;
  };
  item(file, "Open1", QStringLiteral("&Open..."), &TReaderForm::Open1Click)
      ->setShortcut(QKeySequence::Open);
  item(file, "SaveWav1", QStringLiteral("Save as &WAV..."), &TReaderForm::SaveWav1Click)
      ->setShortcut(QKeySequence::Save);
  file->addSeparator();
  item(file, "Close1", QStringLiteral("&Close"), &TReaderForm::close)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  // Ends the program, as the main window's File > Exit does.
  item(file, "ReaderExit1", QStringLiteral("E&xit"), [] {
    QCoreApplication::quit();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("ReaderEdit1"));
  // clang-format off
  const std::tuple<const char*, QString, tellora::TListingFormat> listings[] = {
      {"CopyAsC1", QStringLiteral("Copy as &C Array"), tellora::TListingFormat::C},
      {"CopyAsArduino1", QStringLiteral("Copy as &Arduino Sketch"), tellora::TListingFormat::Arduino},
      {"CopyAsJson1", QStringLiteral("Copy as &JSON"), tellora::TListingFormat::Json}};
  // clang-format on
  for (const auto& [name, caption, format] : listings)
    item(edit, name, caption, [this, format = format] { CopyAs(format); });
  edit->addSeparator();
  // The one action kept in a member, because UpdateCommands turns it off while the engine is busy.
  FAllophonesAction = item(edit, "EditAsAllophones1", QStringLiteral("Edit as A&llophones..."),
                           &TReaderForm::EditAsAllophones1Click);
}

void TReaderForm::LoadOptions() {
  FOptions = tellora::LoadReaderOptions(tellora::TIniFile(tellora::DefaultIniPath()));
  // Without the blockers, setting the rate would run VoiceChange, which copies all three controls
  // into FOptions and saves them. The pitch just loaded would then be overwritten by whatever its
  // box held before.
  const QSignalBlocker voice(VoiceBox), rate(RateSpinBox), pitch(PitchSpinBox);
  VoiceBox->setCurrentIndex(FOptions.Voice == tellora::VoiceKind::Smooth ? 1 : 0);
  RateSpinBox->setValue(static_cast<int>(std::lround(FOptions.Smooth.rateWpm)));
  PitchSpinBox->setValue(static_cast<int>(std::lround(FOptions.Smooth.pitchHz)));
  CodesFormatBox->setCurrentIndex(FOptions.CodeNames ? 1 : 0);
}

// A file that cannot be written costs only the choices kept for the next start.
void TReaderForm::SaveOptions() {
  try {
    tellora::TIniFile ini(tellora::DefaultIniPath());
    tellora::SaveReaderOptions(ini, FOptions);
  } catch (const tellora::EIniWriteError&) {
  }
}

// Reads the controls rather than FOptions, so it gives what the window shows at this moment.
// VoiceChange copies the result into the options.
TVoiceChoice TReaderForm::Voice() const {
  return {VoiceBox->currentIndex() == 1 ? tellora::VoiceKind::Smooth : tellora::VoiceKind::Samples,
          {static_cast<double>(RateSpinBox->value()), static_cast<double>(PitchSpinBox->value())}};
}

// The choice is saved before the reading is restarted, so it is kept even if the restart fails. A
// paused reading is not restarted; Resume picks up the new voice by itself, since StartReading
// asks Voice again.
void TReaderForm::VoiceChange() {
  const TVoiceChoice voice = Voice();
  FOptions.Voice = voice.kind;
  FOptions.Smooth = voice.smooth;
  SaveOptions();
  UpdateCommands();
  RestartReading();
}

void TReaderForm::RestartReading() {
  if (!Speaking()) return;
  // Taken before ReadingEnded, which clears FHeardWord. The end stays the old one, so a reading of
  // a selection does not run past it: with {100, 500} and the word at 240 being heard, the new
  // span is {240, 500}. Before a first word is heard the reading starts over.
  const int from = FHeardWord ? FHeardWord->begin : FSpoken.begin;
  const int end = FSpoken.end;
  FEngine.Stop();
  ReadingEnded(false);
  StartReading({from, end});
}

void TReaderForm::ShowPronunciation(tellora::Pronunciation used) {
  const QSignalBlocker quiet(PronounceBox);
  PronounceBox->setCurrentIndex(used == tellora::Pronunciation::Dictionary ? 1 : 0);
  // The box is set even when nothing changed, because the user may have picked a way of
  // pronouncing that was not taken up; the codes and the reading are redone only for a real
  // change.
  if (FPronouncing == used) return;
  FPronouncing = used;
  FCodesSpan = {-1, -1};
  // While speaking the codes are left to ShowHeard, which finds the forgotten span and fills the
  // box again at the next word heard.
  if (!Speaking()) ShowCodes();
  RestartReading();
}

void TReaderForm::ShowWithLastFile() {
  if (!FShownOnce) {
    FShownOnce = true;
    const QRect screen = this->screen()->availableGeometry();
    const auto& place = FOptions.Place;
    // Tests a point near the top middle of the saved place, where the title bar can be grasped.
    // With left 100 and width 800 that is x = 500. If no screen holds it now, for instance after a
    // monitor was unplugged, the default place is used.
    if (place && QGuiApplication::screenAt(QPoint(place->left + place->width / 2,
                                                  place->top + Design(this, 10))) != nullptr) {
      resize(QSize(place->width, place->height).boundedTo(screen.size()));
      move(place->left, place->top);
    } else {
      resize(QSize(Design(this, 760), Design(this, 480)).boundedTo(screen.size() * 9 / 10));
      // Comes after the resize, because the centre of rect depends on the new size.
      move(screen.center() - rect().center());
    }
    // Runs only at the first showing and only if no file is open yet, so it cannot replace one
    // opened earlier. A last file that has since gone is passed over without an error message.
    if (FFile.isEmpty() && !FOptions.File.empty() &&
        QFileInfo(QString::fromStdString(FOptions.File)).isFile())
      OpenFile(QString::fromStdString(FOptions.File));
  }
  show();
  raise();
  activateWindow();
}

// Everything that can fail comes before StopReading, so a file that cannot be opened leaves the
// text, the title and a running reading as they were. Returns whether the text was replaced.
bool TReaderForm::OpenFile(const QString& path) {
  const QFileInfo info(path);
  const auto fail = [&](const QString& why) {
    FDialogs.ShowError(this, QStringLiteral("Could not open \"%1\": %2.").arg(path, why));
    return false;
  };
  if (!info.exists()) return fail(QStringLiteral("there is no such file"));
  if (!info.isFile()) return fail(QStringLiteral("it is not a file"));
  if (info.size() > kLargestTextBytes)
    return fail(QStringLiteral("it holds %1 MB, and the Reader opens texts of up to %2 MB")
                    .arg(info.size() / (1024 * 1024))
                    .arg(kLargestTextBytes / (1024 * 1024)));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  const QByteArray bytes = file.readAll();
  // readAll gives what it got even when reading broke off, so the error is asked for separately;
  // otherwise half a file would pass for the whole.
  if (file.error() != QFileDevice::NoError) return fail(file.errorString());
  // Must come before the text changes: the spans of the running or paused reading are positions in
  // the old text. Being read-only stops the user's typing, but not an insertion through a cursor.
  StopReading();
  // Put in through the cursor, so that Undo brings back what the box held.
  QTextCursor all(TextBox->document());
  all.select(QTextCursor::Document);
  all.insertText(DecodedText(bytes));
  TextBox->moveCursor(QTextCursor::Start);
  // Stored as an absolute path, so that the next start finds the file whatever the working
  // directory is then.
  FFile = info.absoluteFilePath();
  FOptions.File = FFile.toStdString();
  SaveOptions();
  ShowTitle();
  StatusBar->showMessage(QStringLiteral("Opened %1").arg(info.fileName()));
  return true;
}

void TReaderForm::Open1Click() {
  if (!FFile.isEmpty()) FOpenDialog->setDirectory(QFileInfo(FFile).absolutePath());
  const QString chosen = FDialogs.RunFileDialog(*FOpenDialog);
  if (!chosen.isEmpty()) OpenFile(chosen);
}

// Keeps the pointer, so the settings must live as long as they may be used, and later changes to
// them are seen. Null is allowed: CopyAs then takes default settings and ShowFailure an empty
// connector.
void TReaderForm::UseSerialSettings(const tellora::TSerialSettings* settings) {
  FSerialSettings = settings;
}

// Blocks new readings and does not stop a current one. StartReading checks the flag as well, so a
// restart is refused too, not only the buttons.
void TReaderForm::SetEngineBusy(bool busy) {
  FEngineBusy = busy;
  UpdateCommands();
}

void TReaderForm::ShowTitle() { setWindowTitle(ReaderTitle(FFile)); }

// Derives the state of the buttons and the action afresh from the reading, the busy flag and the
// voice, so it can be called at any time and has to be called after each change of these.
void TReaderForm::UpdateCommands() {
  const bool reading = Speaking() || Paused();
  SpeakButton->setText(reading ? QStringLiteral("&Stop") : QStringLiteral("&Speak"));
  // Stop stays available even if the engine is busy with something else, so that a paused reading
  // can be given up. Resume below needs a free engine.
  SpeakButton->setEnabled(reading || !FEngineBusy);
  PauseButton->setText(Paused() ? QStringLiteral("Res&ume") : QStringLiteral("&Pause"));
  PauseButton->setEnabled(Speaking() || (Paused() && !FEngineBusy));
  const bool smooth = VoiceBox->currentIndex() == 1;
  RateSpinBox->setEnabled(smooth);
  PitchSpinBox->setEnabled(smooth);
  FAllophonesAction->setEnabled(!FEngineBusy);
}

void TReaderForm::SpeakButtonClick() {
  if (Speaking() || Paused()) {
    StopReading();
    return;
  }
  const QTextCursor cursor = TextBox->textCursor();
  // The count includes the document's closing paragraph mark, which is not part of the text:
  // "hello world" counts 12 and gives a length of 11.
  const int length = TextBox->document()->characterCount() - 1;
  if (cursor.hasSelection()) {
    StartReading({cursor.selectionStart(), cursor.selectionEnd()});
    return;
  }
  // From the start of the word at the cursor; from the start again once it is at the end.
  int from = cursor.position() >= length ? 0 : cursor.position();
  // The plain text has one line feed for each paragraph break, so its indexes equal the cursor's
  // positions. In "hello world" with the cursor at 8, the loop walks back to 6, the "w", because a
  // space stands at 5.
  const QString text = TextBox->toPlainText();
  while (from > 0 && !text.at(from - 1).isSpace()) --from;
  StartReading({from, length});
}

void TReaderForm::PauseButtonClick() {
  if (Paused()) {
    // The rest is copied before FPausedAt is cleared, and it is cleared before StartReading, as
    // the window would otherwise count as speaking and paused at once.
    const TTextSpan rest{*FPausedAt, FSpoken.end};
    FPausedAt.reset();
    StartReading(rest);
    return;
  }
  if (!Speaking()) return;
  // Set before ReadingEnded, which then keeps the word marked and shows the paused message. The
  // word heard last is read again from its start on Resume.
  FPausedAt = FHeardWord ? FHeardWord->begin : FSpoken.begin;
  FEngine.Stop();
  ReadingEnded(false);
}

void TReaderForm::StartReading(TTextSpan span) {
  // An empty text or a cursor in one gives a span such as {0, 0}, and then nothing is started.
  if (FEngineBusy || span.end <= span.begin) return;
  FSpoken = span;
  // Shared between this window, which asks which word is heard, and the source given to the
  // engine, which takes the codes. Each holds its own pointer, so either may let go first.
  auto reading = std::make_shared<TReading>(TextBox->toPlainText(), span, &FEngine);
  std::shared_ptr<const tellora::Voice> voice = VoiceOf(Voice(), FSamples);
  // The sample rate is read here because the voice is moved away in the call below.
  auto heard = std::make_shared<THeardCodes>(voice->Format().rateHz);
  try {
    FEngine.StartPlaying(ReadAloud(std::move(voice), reading, heard));
  } catch (...) {
    ShowFailure(std::current_exception());
    return;
  }
  heard->Started();
  // The members, the read-only state and the timer are set only after StartPlaying has returned,
  // so an exception from it leaves no half-started reading to undo.
  FReading = std::move(reading);
  FHeard = std::move(heard);
  TextBox->setReadOnly(true);  // the places of the words stay where they are
  StatusBar->showMessage(QStringLiteral("Speaking..."));
  FHeardWatch->start();
  UpdateCommands();
  emit SpeakingChanged();
}

void TReaderForm::StopReading() {
  // Cleared first, so that ReadingEnded takes this for a stop and removes the mark instead of
  // keeping it for Resume.
  FPausedAt.reset();
  if (Speaking()) {
    FEngine.Stop();
    ReadingEnded(false);
  }
  // Needed for a stop out of a pause: then nothing is speaking, ReadingEnded does not run, and the
  // mark and the message would stay.
  ShowHeard(std::nullopt);
  StatusBar->clearMessage();
  UpdateCommands();
}

void TReaderForm::WatchHeard() {
  if (!FReading) return;
  const std::size_t code = FHeard->Now();
  // Between words, or before the first is heard, there may be no word for the code; the last mark
  // then stays instead of flickering off.
  if (const std::optional<TTextSpan> word = FReading->WordOf(code)) ShowHeard(word);
  FReading->Forget(code);
  // Comes last, because ReadingEnded releases FReading and FHeard, which the lines above still
  // use.
  if (!FEngine.Playing()) ReadingEnded(true);
}

// Reading to the end leaves the cursor there, so that Speak starts again from the top; a stop
// leaves it at the word heard last, so that Speak goes on from there.
void TReaderForm::ReadingEnded(bool toTheEnd) {
  // Makes a second call for the same reading harmless.
  if (!FReading) return;
  FHeardWatch->stop();
  // A failure of the background sound comes out of Wait. It is held back until the controls are
  // free again and listeners have been told, so the report finds the window out of its reading
  // state.
  std::exception_ptr failure;
  try {
    FEngine.Wait();
  } catch (...) {
    failure = std::current_exception();
  }
  FReading.reset();
  FHeard.reset();
  TextBox->setReadOnly(false);
  if (!Paused()) {
    if (toTheEnd) {
      QTextCursor cursor = TextBox->textCursor();
      // FSpoken.end is the end of the whole text or of the selection. At the end of the text,
      // SpeakButtonClick sees a position not below the length and starts from 0; after a
      // selection, it goes on from there.
      cursor.setPosition(FSpoken.end);
      TextBox->setTextCursor(cursor);
    }
    ShowHeard(std::nullopt);
    StatusBar->clearMessage();
  } else {
    StatusBar->showMessage(QStringLiteral("Paused: Resume goes on from the word marked"));
  }
  UpdateCommands();
  emit SpeakingChanged();
  if (failure) ShowFailure(failure);
}

// Marks the word in both boxes and remembers it as the place where a pause, a restart or a resumed
// reading begins; none clears both marks. The cursor moves along, so the text scrolls with the
// voice.
void TReaderForm::ShowHeard(const std::optional<TTextSpan>& word) {
  FHeardWord = word;
  if (!word) {
    TextBox->setExtraSelections({});
    CodesBox->setExtraSelections({});
    return;
  }
  TextBox->setExtraSelections({Marked(TextBox, word->begin, word->end)});
  QTextCursor cursor = TextBox->textCursor();
  cursor.setPosition(word->begin);
  TextBox->setTextCursor(cursor);  // in sight, and where a stop leaves it
  // The codes box turns like a page: it is refilled only when the word leaves the span shown. With
  // {0, 2000} shown in a long paragraph, a word at {2001, 2006} brings up the piece that starts at
  // 2001.
  if (word->begin < FCodesSpan.begin || word->end > FCodesSpan.end) ShowCodes(word->begin);
  QList<QTextEdit::ExtraSelection> codes;
  // One word usually has several codes in a row. The mark runs from the start of the first to the
  // end of the last: places (0, 5) and (6, 11) give 0 to 11. Both stay -1 when the word has no
  // codes here, and no mark is made.
  int first = -1, last = -1;
  for (std::size_t i = 0; i < FCodeWords.size(); ++i) {
    if (FCodeWords[i] != *word) continue;
    if (first < 0) first = FCodePlaces[i].first;
    last = FCodePlaces[i].second;
  }
  if (first >= 0) {
    codes << Marked(CodesBox, first, last);
    QTextCursor inCodes(CodesBox->document());
    inCodes.setPosition(first);
    CodesBox->setTextCursor(inCodes);
  }
  CodesBox->setExtraSelections(codes);
}

// What Save and Copy work on: the selection, or the whole text. Speak differs, as it starts at the
// cursor when nothing is selected.
TTextSpan TReaderForm::Chosen() const {
  const QTextCursor cursor = TextBox->textCursor();
  if (cursor.hasSelection()) return {cursor.selectionStart(), cursor.selectionEnd()};
  return {0, TextBox->document()->characterCount() - 1};
}

std::vector<tellora::Code> TReaderForm::CodesOf(TTextSpan span,
                                                std::vector<TTextSpan>* words) const {
  TReading reading(TextBox->toPlainText(), span, &FEngine);
  std::vector<tellora::Code> codes, piece;
  while (reading.Next(piece)) {
    // Runs before the piece is appended, because codes.size() is then the index of the piece's
    // first code: with 10 codes gathered, the third of the new piece is code 12. Each code gets
    // one entry, an empty span if it belongs to no word, so both lists stay in step.
    for (std::size_t i = 0; words != nullptr && i < piece.size(); ++i)
      words->push_back(reading.WordOf(codes.size() + i).value_or(TTextSpan{}));
    codes.insert(codes.end(), piece.begin(), piece.end());
  }
  return codes;
}

// The paragraph at position, or as much of it from position as the box shows.
void TReaderForm::ShowCodes(std::optional<int> position) {
  const int at = position.value_or(TextBox->textCursor().position());
  const QTextBlock block = TextBox->document()->findBlock(at);
  // A block's length counts its paragraph mark, so 1 is taken off; an empty paragraph gives an
  // empty span.
  TTextSpan span{block.position(), block.position() + block.length() - 1};
  if (span.end - span.begin > kCodesViewCharacters) {
    const QString text = block.text();
    // Cuts at word ends. In a paragraph of 5000 characters that starts at 1000, a position of 4000
    // lies 3000 in; if its word starts at 2996, the piece runs from there to 4996, then back to
    // the nearest space. Keeping to above from + 1 leaves at least one character when a single
    // word fills the whole piece.
    int from = at - span.begin;
    while (from > 0 && !text.at(from - 1).isSpace()) --from;
    int to = std::min<int>(text.size(), from + kCodesViewCharacters);
    while (to < text.size() && to > from + 1 && !text.at(to).isSpace()) --to;
    span = {span.begin + from, span.begin + to};
  }
  if (span == FCodesSpan) return;
  FCodesSpan = span;
  FCodeWords.clear();
  FCodePlaces.clear();
  const std::vector<tellora::Code> codes = CodesOf(span, &FCodeWords);
  QString shown;
  for (const tellora::Code& code : codes) {
    // The place of each code in the box, without the space after it. Two hex codes give "0x1B," at
    // 0 to 5 and the next at 6 to 11. FCodePlaces and FCodeWords must keep one entry for each code
    // in the same order, as ShowHeard reads them by a common index.
    const int begin = static_cast<int>(shown.size());
    // As the hex list and the names list write them: "0x1B, " and "HH1 ".
    const std::string one = FOptions.CodeNames ? tellora::NameList(std::span(&code, 1))
                                               : tellora::HexList(std::span(&code, 1));
    shown += QString::fromStdString(one).trimmed();
    FCodePlaces.emplace_back(begin, static_cast<int>(shown.size()));
    shown += QLatin1Char(' ');
  }
  CodesBox->setPlainText(shown);
}

void TReaderForm::SaveWav1Click() {
  // Save renders the text anew through its own TReading, so it does not use the engine's sound or
  // disturb a reading that is going on.
  const TTextSpan span = Chosen();
  const QString chosen = FDialogs.RunFileDialog(*FSaveDialog);
  if (chosen.isEmpty()) return;
  const QString target = WithWavExtension(QFileInfo(chosen).absoluteFilePath());
  const QString name = QFileInfo(target).fileName();
  const std::shared_ptr<const tellora::Voice> voice = VoiceOf(Voice(), FSamples);
  TReading reading(TextBox->toPlainText(), span, &FEngine);
  // These and the two results after them are shared with the worker by reference. The flags are
  // atomic because both threads use them at the same time; written and failure are plain and may
  // be read only after join.
  std::atomic<bool> cancelled{false}, finished{false};
  std::error_code written;
  std::exception_ptr failure;
  // The window stays live while a long text is rendered; Cancel leaves any file there as it was.
  std::thread worker([&] {
    try {
      written = tellora::WriteWavFile(QFile::encodeName(target).toStdString(), *voice,
                                      [&](std::vector<tellora::Code>& codes) {
                                        // The writer can be stopped only when it asks for more
                                        // codes, so the exception is thrown from here to get out
                                        // of WriteWavFile. The worker then ignores it, as the flag
                                        // already tells what happened.
                                        if (cancelled) throw TSavingCancelled{};
                                        return reading.Next(codes);
                                      });
    } catch (const TSavingCancelled&) {
    } catch (...) {
      failure = std::current_exception();
    }
    // Set on every way out, after success, cancelling or failure alike; the waiting loop ends on
    // nothing else.
    finished = true;
  });
  // The range is that of the span in the text, so MadeUpTo can be passed on as it is: saving {200,
  // 1200} stands at half when it has reached 700.
  QProgressDialog progress(QStringLiteral("Saving %1...").arg(name), QStringLiteral("Cancel"),
                           span.begin, span.end, this);
  progress.setWindowTitle(QStringLiteral("Save WAV File"));
  progress.setWindowModality(Qt::WindowModal);
  // A long text shows its progress at once; a short one only if it takes a while.
  progress.setMinimumDuration(span.end - span.begin > kLongTextCharacters ? 0 : 500);
  QEventLoop waiting;
  QTimer poll;
  connect(&poll, &QTimer::timeout, &waiting, [&] {
    // Cancel only raises the flag. The loop goes on until the worker reports its end, since the
    // worker still uses the local variables of this method.
    if (progress.wasCanceled()) cancelled = true;
    if (finished) waiting.quit();
    progress.setValue(reading.MadeUpTo());
  });
  poll.start(kEndWatchMs);
  waiting.exec();
  // Must come before failure and written are read, and before any return, because destroying a
  // thread that was not joined ends the program.
  worker.join();
  progress.reset();
  if (failure) {
    ShowFailure(failure);
  } else if (cancelled) {
    StatusBar->showMessage(QStringLiteral("Saving cancelled: %1 was not written").arg(name));
  } else if (written) {
    FDialogs.ShowError(this, QStringLiteral("Could not save \"%1\": %2.")
                                 .arg(target, QString::fromLocal8Bit(written.message().c_str())));
  } else {
    StatusBar->showMessage(QStringLiteral("Saved %1").arg(name));
  }
}

// One entry for each line that has codes, as tellora hex --format gives them.
void TReaderForm::CopyAs(tellora::TListingFormat format) {
  const TTextSpan span = Chosen();
  const QString text = TextBox->toPlainText().mid(span.begin, span.end - span.begin);
  try {
    // A copy, so the listing works with one set of values from its head to its last entry.
    const tellora::TSerialSettings settings =
        FSerialSettings != nullptr ? *FSerialSettings : tellora::TSerialSettings{};
    // A sketch takes its bit rate from the settings, checked as sending checks it.
    if (format == tellora::TListingFormat::Arduino) tellora::BitRate(settings);
    tellora::TCodeListing listing(format, settings);
    std::string copied = listing.Head();
    tellora::Translator translator;
    // Gives this translator the engine's way of pronouncing, so that the copied codes are the ones
    // that would be spoken.
    FEngine.PronounceAlike(translator);
    int lines = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      const std::string bytes = line.toStdString();
      std::vector<tellora::Code> codes;
      tellora::TranslateText(translator, bytes, codes);
      // Blank lines and lines without anything to say get no entry and are not counted in the
      // message.
      if (codes.empty()) continue;
      copied += listing.Entry(bytes, codes);
      ++lines;
    }
    // Reached only when the whole listing is complete, so a failure leaves the clipboard as it
    // was.
    QApplication::clipboard()->setText(QString::fromStdString(copied));
    StatusBar->showMessage(lines == 1 ? QStringLiteral("Copied the codes of 1 line")
                                      : QStringLiteral("Copied the codes of %1 lines").arg(lines));
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

// The selection, or the paragraph at the cursor.
void TReaderForm::EditAsAllophones1Click() {
  const QTextCursor cursor = TextBox->textCursor();
  TTextSpan span{cursor.selectionStart(), cursor.selectionEnd()};
  if (!cursor.hasSelection()) {
    const QTextBlock block = cursor.block();
    span = {block.position(), block.position() + block.length() - 1};
  }
  // Taken before StopReading, so that an empty paragraph ends with a message and a current reading
  // goes on.
  const std::vector<tellora::Code> codes = CodesOf(span);
  if (codes.empty()) {
    StatusBar->showMessage(QStringLiteral("No codes to edit: the paragraph is empty"));
    return;
  }
  // Ends the reading, so the receiver of the signal finds the engine no longer held by this
  // window.
  StopReading();
  emit AllophonesWanted(codes);
}

void TReaderForm::ShowFailure(std::exception_ptr failure) {
  // Missing sound is passed on as a signal instead of a message here, so that the owner can deal
  // with it for the whole program; other failures are shown over this window.
  if (const std::optional<QString> reason = SoundFailure(failure)) {
    emit SoundFailed(*reason);
    return;
  }
  ShowCommandFailure(FDialogs, this, failure, FSerialSettings ? FSerialSettings->Connector : "");
}

void TReaderForm::KeepPlace() {
  // The position includes the frame and the size does not, which matches the move and resize in
  // ShowWithLastFile; mixing them would make the window shift or grow at each start.
  FOptions.Place = tellora::TWindowPlace{pos().x(), pos().y(), width(), height()};
  SaveOptions();
}

void TReaderForm::closeEvent(QCloseEvent* event) {
  // Closing a window does not destroy it by itself, so the sound would go on without a visible
  // Stop button.
  StopReading();
  KeepPlace();
  QMainWindow::closeEvent(event);
}

void TReaderForm::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance, dropEvent is not called. These two handlers serve drops on the window
  // outside the text box, which deals with its own.
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TReaderForm::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) return;
  // Accepted before the file is opened, because OpenFile may stop at an error dialog.
  event->acceptProposedAction();
  OpenFile(file);
}
