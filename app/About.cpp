/*
 * Builds a dialog of fixed size that shows the program's picture, headings, notices and an OK
 * button. The constructor first makes the labels and the button, then places them in nested
 * layouts: picture and headings on top, notices below, the button last. Everything is owned by the
 * dialog, so Qt deletes it with the window. A click on OK reaches OKClick, which closes the dialog
 * as accepted.
 */
#include "About.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignPixels.h"
#include "ProgramIcon.h"
#include "sdl_output.h"
#include "tellora/version.h"

TAboutForm* AboutForm = nullptr;

namespace {

using tellora::Design;

QLabel* NamedLabel(QWidget* owner, const char* name, const QString& text) {
  auto* label = new QLabel(text, owner);
  label->setObjectName(QLatin1String(name));
  return label;
}

// The size is set in pixels that went through Design, as the spacings of the box do, so headings
// and layout keep their proportions.
void UseHeadingFont(QLabel* label, int designPixels) {
  QFont font(QStringLiteral("Courier Old"));
  font.setStyleHint(QFont::TypeWriter);  // a fixed-pitch face wherever that one is missing
  font.setBold(true);
  font.setPixelSize(Design(label, designPixels));
  label->setFont(font);
}

}  // namespace

QString SoundLibraryName() { return QString::fromStdString(tellora::SdlVersionText()); }

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About Tellora"));
  // CustomizeWindowHint drops the default title bar controls, so just the title and the close
  // button that are named here are asked for.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Image2 = NamedLabel(this, "Image2", QString());
  // A picture of 32 design pixels centred in a square of 41 keeps a margin of about 4 on each
  // side.
  Image2->setPixmap(ProgramPicture(Design(this, 32), devicePixelRatioF()));
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setFixedSize(Design(this, 41), Design(this, 41));

  Label7 = NamedLabel(this, "Label7", QStringLiteral("Tellora"));
  UseHeadingFont(Label7, 24);
  Label8 = NamedLabel(this, "Label8", QStringLiteral("SP0256-AL2/CTS256-AL2 Emulator"));
  UseHeadingFont(Label8, 13);
  // The version as tellora --version gives it.
  Label11 = NamedLabel(this, "Label11", QStringLiteral("Version " TELLORA_VERSION_STRING));
  UseHeadingFont(Label11, 11);

  Label1 =
      NamedLabel(this, "Label1", QStringLiteral("Copyright \u00A9 2026 the Tellora developers"));
  Label2 = NamedLabel(this, "Label2",
                      QStringLiteral("Free software under the MIT licence:\n"
                                     "use, copy, change and share it freely."));
  // qVersion() gives the Qt loaded at run time, which can differ from the one compiled against.
  Label3 = NamedLabel(this, "Label3",
                      QStringLiteral("The 64 allophones are Tellora's own,\n"
                                     "made by its own formant synthesizer.\n"
                                     "Window by Qt %1.")
                          .arg(QString::fromLatin1(qVersion())));
  Label6 = NamedLabel(this, "Label6", QStringLiteral("Sound by ") + SoundLibraryName());

  OK = new QPushButton(QStringLiteral("&OK"), this);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setDefault(true);
  OK->setMinimumSize(Design(this, 75), Design(this, 25));
  connect(OK, &QPushButton::clicked, this, &TAboutForm::OKClick);

  auto* headings = new QVBoxLayout;
  headings->addWidget(Label7);
  headings->addWidget(Label8);
  headings->addWidget(Label11);

  auto* top = new QHBoxLayout;
  top->addWidget(Image2, 0, Qt::AlignTop);
  top->addSpacing(Design(this, 18));
  top->addLayout(headings);
  top->addStretch();

  auto* notices = new QVBoxLayout;
  // The picture's 41 and the gap of 18 make 59, so an indent of 60 puts the notices roughly under
  // the headings.
  notices->setContentsMargins(Design(this, 60), 0, 0, 0);
  notices->setSpacing(Design(this, 10));
  for (QLabel* label : {Label1, Label2, Label3, Label6}) notices->addWidget(label);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(Design(this, 44), Design(this, 24), Design(this, 32), Design(this, 10));
  box->setSpacing(Design(this, 16));
  box->addLayout(top);
  box->addLayout(notices);
  box->addStretch();
  box->addWidget(OK, 0, Qt::AlignHCenter);
  // The window takes the size its layout asks for and the user cannot change it, so longer label
  // texts widen the box by themselves.
  box->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::OKClick() { accept(); }
