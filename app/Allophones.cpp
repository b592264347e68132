/*
 * Runs a window where allophones are picked from grouped buttons or typed into a code line, and
 * the line is spoken, saved, sent to a serial port or copied. The line's text is the only store of
 * the codes: it is parsed afresh whenever an action needs them. Speaking and sending go on in the
 * background, marked by FSpeaking and FHardwareSend, and a timer that runs meanwhile notices their
 * end. CodeLineChange derives captions and enabled buttons from the line and these two marks, so
 * it has to be called after either of them changes. Button actions run through Guarded, which
 * turns exceptions into a signal or a message.
 */
#include "Allophones.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "Background.h"
#include "DesignPixels.h"
#include "SaveName.h"
#include "code_listing.h"
#include "comm_port.h"
#include "hardware_output.h"
#include "sp0256emulator.h"
#include "tellora/allophones.hpp"

namespace {

using tellora::AllophoneClass;

// The most buttons to a row, and the fewest, so that a narrow screen takes all three columns.
constexpr int kMostButtonsPerRow = 4;
constexpr int kFewestButtonsPerRow = 2;

struct TGroup {
  AllophoneClass kind;
  const char* title;
};

// The groups in three columns: the vowels, the consonants by manner, and the rest.
// clang-format off
const std::vector<TGroup> kColumns[] = {
    {{AllophoneClass::Vowel, "Vowels"},
     {AllophoneClass::Diphthong, "Diphthongs"},
     {AllophoneClass::RColouredVowel, "R-coloured vowels"}},
    {{AllophoneClass::Stop, "Stops"}, {AllophoneClass::Affricate, "Affricates"}, {AllophoneClass::Fricative, "Fricatives"}},
    {{AllophoneClass::Aspirate, "Aspirates"},
     {AllophoneClass::Nasal, "Nasals"},
     {AllophoneClass::Liquid, "Liquids"},
     {AllophoneClass::Glide, "Glides"},
     {AllophoneClass::Pause, "Pauses"}},
};
// clang-format on

QString ButtonText(const tellora::AllophoneInfo& allophone) {
  // A pause has no example word to show, so its length stands on the second line instead.
  const bool pause = allophone.kind == AllophoneClass::Pause;
  return QStringLiteral("%1\n%2").arg(QLatin1String(allophone.name),
                                      pause ? QStringLiteral("%1 ms").arg(allophone.durationMs)
                                            : QString::fromLatin1(allophone.example));
}

// The code is given in decimal and in at least two hex digits: 27 becomes "code 27, 0x1B", and 5
// becomes "code 5, 0x05".
QString ToolTip(const tellora::AllophoneInfo& allophone) {
  const QString code =
      QStringLiteral("code %1, 0x%2")
          .arg(allophone.code)
          .arg(QString::number(allophone.code, 16).toUpper().rightJustified(2, '0'));
  if (allophone.kind == AllophoneClass::Pause)
    return QStringLiteral("%1: a pause of %2 ms (%3)")
        .arg(QLatin1String(allophone.name))
        .arg(allophone.durationMs)
        .arg(code);
  // Name and example go in with one call, so a percent sign in the example could not be taken for
  // a place marker. The calls after it fill the lowest marker left, first %3 and then %4, so their
  // order matters.
  return QStringLiteral("%1 as in \"%2\": %3 ms (%4)")
      .arg(QLatin1String(allophone.name), QString::fromLatin1(allophone.example))
      .arg(allophone.durationMs)
      .arg(code);
}

// A code string as the engine takes it: each code + 1, then a NUL.
std::vector<unsigned char> CodeBytes(const std::vector<tellora::Code>& codes) {
  // Adding 1 keeps allophone 0 from being read as the end of the string: codes 0 and 27 become the
  // bytes 1, 28, 0. An empty list gives the closing NUL alone.
  std::vector<unsigned char> bytes;
  for (const tellora::Code& code : codes)
    bytes.push_back(static_cast<unsigned char>(code.allophone + 1));
  bytes.push_back(0);
  return bytes;
}

}  // namespace

// The engine and the dialogs are kept by reference, not owned, so both must be there for as long
// as the window is used.
TAllophonesForm::TAllophonesForm(tellora::TSP0256Emulator& engine, TUserDialogs& dialogs,
                                 QWidget* owner)
    : QDialog(owner), FEngine(engine), FDialogs(dialogs) {
  setObjectName(QStringLiteral("AllophonesForm"));
  setWindowTitle(QStringLiteral("Allophones"));

  auto* lineLabel = new QLabel(QStringLiteral("&Codes:"), this);
  CodeLine = new QLineEdit(this);
  CodeLine->setObjectName(QStringLiteral("CodeLine"));
  CodeLine->setPlaceholderText(
      QStringLiteral("Click allophones, or type names such as HH1 EH LL AX OW"));
  lineLabel->setBuddy(CodeLine);
  CodeLineMessage = new QLabel(this);
  CodeLineMessage->setObjectName(QStringLiteral("CodeLineMessage"));
  CodeLineMessage->setWordWrap(true);

  const auto button = [this](const char* name, const QString& caption,
                             void (TAllophonesForm::*action)()) {
    auto* created = new QPushButton(caption, this);
    created->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the code line
    // would then press one of them besides speaking the line.
    created->setAutoDefault(false);
    // With a null action the caller connects the button itself, as is done for Clear and Close,
    // which need no guarding.
    if (action != nullptr)
      connect(created, &QPushButton::clicked, this,
              [this, action] { Guarded([this, action] { (this->*action)(); }); });
    return created;
  };
  SpeakButton = button("SpeakButton", QStringLiteral("&Speak"), &TAllophonesForm::SpeakButtonClick);
  SaveButton =
      button("SaveButton", QStringLiteral("Save &WAV..."), &TAllophonesForm::SaveButtonClick);
  SendButton =
      button("SendButton", QStringLiteral("Send to &Hardware"), &TAllophonesForm::SendButtonClick);
  CopyButton =
      button("CopyButton", QStringLiteral("Copy as C &Array"), &TAllophonesForm::CopyButtonClick);
  ClearButton = button("ClearButton", QStringLiteral("C&lear"), nullptr);
  CloseButton = button("CloseButton", QStringLiteral("Close"), nullptr);
  // Clearing the line emits textChanged, so the buttons and the message follow without further
  // code.
  connect(ClearButton, &QPushButton::clicked, CodeLine, &QLineEdit::clear);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CodeLine, &QLineEdit::textChanged, this, &TAllophonesForm::CodeLineChange);
  // Enter in the code line speaks it.
  connect(CodeLine, &QLineEdit::returnPressed, SpeakButton, &QPushButton::click);

  auto* line = new QHBoxLayout;
  line->addWidget(lineLabel);
  line->addWidget(CodeLine, 1);
  auto* actions = new QHBoxLayout;
  for (QPushButton* action : {SpeakButton, SaveButton, SendButton, CopyButton, ClearButton})
    actions->addWidget(action);
  actions->addStretch();
  actions->addWidget(CloseButton);

  // On a screen too small for all the groups they scroll, and the window stays on the screen.
  QWidget* allophones = CreateAllophoneGroups();
  auto* groups = new QScrollArea(this);
  groups->setWidget(allophones);
  groups->setWidgetResizable(true);
  groups->setFrameShape(QFrame::NoFrame);
  auto* page = new QVBoxLayout(this);
  page->addWidget(groups);
  page->addLayout(line);
  page->addWidget(CodeLineMessage);
  page->addLayout(actions);

  FSaveDialog = new QFileDialog(this);
  FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  FSaveDialog->setFileMode(QFileDialog::AnyFile);
  FSaveDialog->setWindowTitle(QStringLiteral("Save WAV File"));
  FSaveDialog->setNameFilter(QStringLiteral("Wave Files (*.wav)"));

  // The timer is only set up here; StartSpeaking and SendButtonClick start it when there is an end
  // to wait for.
  FEndWatch = new QTimer(this);
  FEndWatch->setInterval(kEndWatchMs);
  connect(FEndWatch, &QTimer::timeout, this, &TAllophonesForm::WatchForEnds);

  // This touches the message label and the action buttons, so it comes after they are made. With
  // an empty line and no serial settings yet it leaves Send turned off.
  CodeLineChange();
  FitScreen(groups, allophones);
}

// The three columns stand side by side on the screen, with fewer buttons to a row where it is
// narrow; what is too tall for it scrolls up and down.
void TAllophonesForm::FitScreen(QScrollArea* groups, QWidget* allophones) {
  // Without a known screen a room of 4096 by 4096 stands in, so that the sizes below can still be
  // worked out.
  const QScreen* screen = this->screen();
  const QSize room = screen != nullptr ? screen->availableGeometry().size() : QSize(4096, 4096);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const QMargins margins = layout()->contentsMargins();
  // The width the window needs besides the groups: margins, frame, a vertical scroll bar whether
  // or not it will show, and a little slack.
  const int chrome = margins.left() + margins.right() + 2 * frame +
                     groups->verticalScrollBar()->sizeHint().width() + tellora::Design(this, 16);
  // Tries 4 buttons to a row, then 3, then 2, and stops at the first that fits. If none fits, the
  // arrangement with 2 stays and the scroll area takes up the rest.
  for (int perRow = kMostButtonsPerRow; perRow >= kFewestButtonsPerRow; --perRow) {
    ArrangeButtons(perRow);
    // The layout must be worked out again after the buttons moved, or the size hint would still be
    // that of the row length before.
    allophones->layout()->activate();
    if (allophones->sizeHint().width() + chrome <= room.width()) break;
  }
  // A scroll area's own size hint is limited and may be smaller than its contents, so the
  // difference is added to the window's. If the area asks for 400 by 300 and the groups for 900 by
  // 700, the window grows by 500 by 400; a negative difference counts as 0.
  const QSize wanted =
      sizeHint() + (allophones->sizeHint() - groups->sizeHint()).expandedTo(QSize(0, 0));
  resize(wanted.boundedTo(room - QSize(2 * frame, tellora::Design(this, 40))));
}

// The engine may be gone by now (it belongs to the main window); its own end stops its sound.
TAllophonesForm::~TAllophonesForm() = default;

QWidget* TAllophonesForm::CreateAllophoneGroups() {
  auto* groups = new QWidget(this);
  auto* columns = new QHBoxLayout(groups);
  columns->setContentsMargins(0, 0, 0, 0);
  for (const std::vector<TGroup>& column : kColumns) {
    auto* stack = new QVBoxLayout;
    for (const TGroup& group : column) {
      std::vector<tellora::AllophoneInfo> members;
      // An allophone gets a button only if its kind is listed in kColumns, so a new kind has to be
      // added there too.
      for (const tellora::AllophoneInfo& allophone : tellora::Allophones())
        if (allophone.kind == group.kind) members.push_back(allophone);
      // By name, so that the variants of a sound stand together: KK1, KK2, KK3.
      std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return QLatin1String(a.name) < QLatin1String(b.name);
      });
      auto* box = new QGroupBox(QString::fromLatin1(group.title), groups);
      auto* grid = new QGridLayout(box);
      grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      std::vector<QPushButton*> buttons;
      for (std::size_t i = 0; i < members.size(); ++i) {
        const tellora::AllophoneInfo& allophone = members[i];
        auto* button = new QPushButton(ButtonText(allophone), box);
        button->setObjectName(QStringLiteral("Allophone_%1").arg(QLatin1String(allophone.name)));
        button->setToolTip(ToolTip(allophone));
        button->setAutoDefault(false);
        // The click handler outlives the members vector, so it captures a copy of the code rather
        // than a reference to the entry.
        const int code = allophone.code;
        connect(button, &QPushButton::clicked, this,
                [this, code] { Guarded([this, code] { AllophoneClick(code); }); });
        buttons.push_back(button);
      }
      FGrids.emplace_back(grid, std::move(buttons));
      stack->addWidget(box);
    }
    stack->addStretch();
    columns->addLayout(stack);
  }
  // Fills the grids for the first time, which works only now that FGrids holds every group;
  // FitScreen may arrange them again.
  ArrangeButtons(kMostButtonsPerRow);
  return groups;
}

// The buttons are taken out of the grid first, so that none stands in two cells. Index 5 goes to
// row 1, column 1 with 4 to a row, and to row 2, column 1 with 2 to a row.
void TAllophonesForm::ArrangeButtons(int perRow) {
  for (auto& [grid, buttons] : FGrids) {
    for (QPushButton* button : buttons) grid->removeWidget(button);
    for (std::size_t i = 0; i < buttons.size(); ++i)
      grid->addWidget(buttons[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
    grid->parentWidget()->updateGeometry();  // before it is shown, its size is not asked again
  }
}

// Only the pointer is kept, so the settings must stay alive until another pointer or null is
// given. Send is turned on or off at once.
void TAllophonesForm::UseSerialSettings(const tellora::TSerialSettings* settings) {
  FSerialSettings = settings;
  CodeLineChange();
}

// Gives null for a name that has no button.
QPushButton* TAllophonesForm::AllophoneButton(const QString& name) const {
  return findChild<QPushButton*>(QStringLiteral("Allophone_") + name);
}

// Plays just the clicked allophone, not the whole line, even while the line holds a word that
// cannot be read. A space is added only where nothing separates the names yet: "HH1" becomes "HH1
// EH", while "HH1," becomes "HH1,EH".
void TAllophonesForm::AllophoneClick(int code) {
  const QString line = CodeLine->text();
  const bool separated = line.isEmpty() || line.back().isSpace() || line.back() == QLatin1Char(',');
  CodeLine->setText(line + (separated ? "" : " ") + QLatin1String(tellora::Allophone(code).name));
  StartSpeaking({tellora::Code{static_cast<std::uint8_t>(code)}});
}

void TAllophonesForm::StartSpeaking(const std::vector<tellora::Code>& codes) {
  // The temporary byte vector lives until this call returns, and no longer.
  FEngine.StartSpeaking(CodeBytes(codes).data());  // cuts short what was playing
  FSpeaking = true;
  CodeLineChange();
  FEndWatch->start();
}

// A failure is told once the window is itself again.
void TAllophonesForm::WatchForEnds() {
  std::exception_ptr failure;
  // The mark is still set but the engine has gone quiet, so the sound has ended. Wait then throws
  // whatever made it fail; the mark is cleared before that, so a failure cannot leave the window
  // in its speaking state.
  if (FSpeaking && !FEngine.Playing()) {
    FSpeaking = false;
    try {
      FEngine.Wait();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (FHardwareSend && FHardwareSend->Done()) {
    try {
      // Moving the sending into a temporary empties FHardwareSend before Finish can throw, so the
      // sending counts as over either way.
      std::unique_ptr<THardwareSend>(std::move(FHardwareSend))->Finish();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Done before any failure is shown, because a message box runs its own event loop, in which a
  // running timer would call this again.
  if (!FSpeaking && !FHardwareSend) FEndWatch->stop();
  CodeLineChange();
  if (failure) ShowFailure(failure);
}

// Accepting and rejecting the dialog both come through here, so each way of closing ends the
// background work. The timer goes first; resetting the sending stops its thread and waits for it,
// and the sound is stopped and waited for before the dialog is closed.
void TAllophonesForm::done(int result) {
  FEndWatch->stop();
  FHardwareSend.reset();
  if (FSpeaking) {
    FEngine.Stop();
    try {
      FEngine.Wait();
    } catch (...) {  // the window is closing: the sound it cut short is of no interest now
    }
    FSpeaking = false;
  }
  CodeLineChange();
  QDialog::done(result);
}

// No value means the line cannot be read; a line that is read but holds no codes gives an empty
// vector instead.
std::optional<std::vector<tellora::Code>> TAllophonesForm::LineCodes() const {
  try {
    return tellora::ParseCodeList(CodeLine->text().toStdString());
  } catch (const tellora::CodeListError&) {
    return std::nullopt;
  }
}

// Each change of the line is read at once: a word that is no allophone is named with the nearest
// names, and the actions wait until the line holds codes again.
void TAllophonesForm::CodeLineChange() {
  // Besides edits of the line, starts and ends of speaking or sending also lead here, to refresh
  // the captions and the enabled buttons.
  QString message;
  bool hasCodes = false;
  try {
    hasCodes = !tellora::ParseCodeList(CodeLine->text().toStdString()).empty();
  } catch (const tellora::CodeListError& error) {
    message = QString::fromStdString(error.what());
  }
  CodeLineMessage->setText(message);
  SpeakButton->setText(FSpeaking ? QStringLiteral("&Stop") : QStringLiteral("&Speak"));
  SendButton->setText(FHardwareSend ? QStringLiteral("Stop Sen&ding")
                                    : QStringLiteral("Send to &Hardware"));
  for (QPushButton* action : {SaveButton, CopyButton}) action->setEnabled(hasCodes);
  // While the sound runs the button means Stop, so it stays enabled even if the line has become
  // empty or unreadable. Send below follows the same rule.
  SpeakButton->setEnabled(hasCodes || FSpeaking);
  SendButton->setEnabled((hasCodes && FSerialSettings != nullptr) || FHardwareSend);
}

// Stopping only asks the engine to end: FSpeaking and the caption stay as they are until
// WatchForEnds sees that nothing plays any more. Enter in the code line arrives as a click of the
// button, so it has no effect while the button is disabled.
void TAllophonesForm::SpeakButtonClick() {
  if (FSpeaking) {
    FEngine.Stop();
    return;
  }
  if (const auto codes = LineCodes()) StartSpeaking(*codes);
}

void TAllophonesForm::SaveButtonClick() {
  // The codes are read before the file dialog opens, so what is saved is the line as it was at the
  // click.
  const auto codes = LineCodes();
  if (!codes) return;
  QString chosen = FDialogs.RunFileDialog(*FSaveDialog);
  if (chosen.isEmpty()) return;
  const QString target = WithWavExtension(QFileInfo(chosen).absoluteFilePath());
  // A set error code counts as true, so the message appears only on failure. It names the full
  // path that was tried, extension included.
  if (const std::error_code failure =
          FEngine.RenderWav(QFile::encodeName(target).constData(), CodeBytes(*codes).data())) {
    FDialogs.ShowError(this, QStringLiteral("Could not save \"%1\": %2.")
                                 .arg(target, QString::fromLocal8Bit(failure.message().c_str())));
  }
}

void TAllophonesForm::SendButtonClick() {
  // The sending object stays in place after Stop until the timer finds its thread done, so the
  // window does not wait here.
  if (FHardwareSend) {
    FHardwareSend->Stop();
    return;
  }
  const auto codes = LineCodes();
  if (!codes || FSerialSettings == nullptr) return;
  // The sending copies the settings for its thread, so later changes do not reach a sending under
  // way. If opening the port throws, FHardwareSend stays empty and Guarded reports the failure.
  FHardwareSend = std::make_unique<THardwareSend>(tellora::OpenHardwarePort(*FSerialSettings),
                                                  *codes, *FSerialSettings);
  CodeLineChange();
  FEndWatch->start();
}

// The same listing as tellora hex --format c --codes gives for the line.
void TAllophonesForm::CopyButtonClick() {
  const auto codes = LineCodes();
  if (!codes) return;
  tellora::TCodeListing listing(tellora::TListingFormat::C);
  const std::string line = CodeLine->text().toStdString();
  QApplication::clipboard()->setText(
      QString::fromStdString(listing.Head() + listing.Entry(line, *codes)));
}

// Qt does not support exceptions leaving a slot, so the click handlers put their work inside this.
void TAllophonesForm::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

void TAllophonesForm::ShowFailure(std::exception_ptr failure) {
  // A failure of the sound output is passed on as a signal without a message box here. Anything
  // else is shown as a failed command, along with the connector's name, or an empty one when there
  // are no serial settings.
  if (const std::optional<QString> reason = SoundFailure(failure)) {
    emit SoundFailed(*reason);
    return;
  }
  ShowCommandFailure(FDialogs, this, failure,
                     FSerialSettings != nullptr ? FSerialSettings->Connector : "");
}
