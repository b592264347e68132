/*
 * Lets the user choose between the samples and the smooth voice, and builds the voice chosen. Edit
 * loads a TVoiceChoice into the controls, runs the dialog and on OK reads them back through Shown;
 * the Listen button hands the same Shown value to the callback while the dialog stays open.
 * VoiceChange keeps the rate and pitch controls enabled only with the smooth voice.
 */
#include "VoiceSettings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>

#include <cmath>

namespace {

QSpinBox* SpinBox(QWidget* parent, double least, double most, const QString& unit) {
  auto* box = new QSpinBox(parent);
  box->setRange(static_cast<int>(least), static_cast<int>(most));
  box->setSuffix(unit);
  return box;
}

}  // namespace

std::shared_ptr<const tellora::Voice> VoiceOf(const TVoiceChoice& choice,
                                              std::shared_ptr<const tellora::SampleVoice> samples) {
  if (choice.kind == tellora::VoiceKind::Smooth)
    return std::make_shared<const tellora::SmoothVoice>(choice.smooth);
  // Without samples a default SampleVoice takes their place, so the caller gets a voice and not
  // null.
  return samples ? samples : std::make_shared<const tellora::SampleVoice>();
}

TVoiceSettingsForm::TVoiceSettingsForm(QWidget* parent, TListen listen)
    : QDialog(parent), FListen(std::move(listen)) {
  using tellora::SmoothSettings;
  setObjectName(QStringLiteral("VoiceSettingsForm"));
  setWindowTitle(QStringLiteral("Voice"));
  SamplesRadio = new QRadioButton(
      QStringLiteral("&Samples: one sound for each allophone, end to end, as the chip speaks"),
      this);
  SmoothRadio = new QRadioButton(
      QStringLiteral("S&mooth: the same allophones gliding into each other, with intonation"),
      this);
  auto* voices = new QButtonGroup(this);
  voices->addButton(SamplesRadio);
  voices->addButton(SmoothRadio);
  // One signal is enough: the group is exclusive, so a change from either button to the other
  // toggles this one.
  connect(SmoothRadio, &QRadioButton::toggled, this, &TVoiceSettingsForm::VoiceChange);

  RateLabel = new QLabel(QStringLiteral("&Rate:"), this);
  RateSpinBox = SpinBox(this, SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm,
                        QStringLiteral(" words a minute"));
  RateLabel->setBuddy(RateSpinBox);
  PitchLabel = new QLabel(QStringLiteral("&Pitch:"), this);
  PitchSpinBox = SpinBox(this, SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz,
                         QStringLiteral(" Hz"));
  PitchLabel->setBuddy(PitchSpinBox);
  for (QSpinBox* box : {RateSpinBox, PitchSpinBox})
    box->setToolTip(QStringLiteral("The smooth voice's; the samples speak as the chip does."));

  ListenButton = new QPushButton(QStringLiteral("&Listen"), this);
  ListenButton->setToolTip(QStringLiteral("Say the text of the main window in this voice"));
  // Otherwise Enter would press this button instead of OK when it has the focus.
  ListenButton->setAutoDefault(false);
  // Calling an empty FListen would throw, so the button is disabled when there is none.
  ListenButton->setEnabled(static_cast<bool>(FListen));
  connect(ListenButton, &QPushButton::clicked, this, [this] { FListen(Shown()); });
  OKButton = new QPushButton(QStringLiteral("&OK"), this);
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(SamplesRadio, 0, 0, 1, 4);
  grid->addWidget(SmoothRadio, 1, 0, 1, 4);
  // The smooth voice's settings stand under it.
  const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
  grid->setColumnMinimumWidth(0, indent);
  grid->addWidget(RateLabel, 2, 1);
  grid->addWidget(RateSpinBox, 2, 2);
  grid->addWidget(PitchLabel, 3, 1);
  grid->addWidget(PitchSpinBox, 3, 2);
  grid->setColumnStretch(3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ListenButton);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 4, 0, 1, 4);
  // The dialog keeps to the size its layout asks for, and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TVoiceSettingsForm::VoiceChange() {
  const bool smooth = SmoothRadio->isChecked();
  for (QWidget* part :
       std::initializer_list<QWidget*>{RateLabel, RateSpinBox, PitchLabel, PitchSpinBox})
    part->setEnabled(smooth);
}

TVoiceChoice TVoiceSettingsForm::Shown() const {
  TVoiceChoice shown;
  shown.kind = SmoothRadio->isChecked() ? tellora::VoiceKind::Smooth : tellora::VoiceKind::Samples;
  // Rate and pitch are read for the samples too, so they are kept while that voice is chosen.
  shown.smooth.rateWpm = RateSpinBox->value();
  shown.smooth.pitchHz = PitchSpinBox->value();
  return shown;
}

bool TVoiceSettingsForm::Edit(TVoiceChoice& choice) {
  const bool smooth = choice.kind == tellora::VoiceKind::Smooth;
  (smooth ? SmoothRadio : SamplesRadio)->setChecked(true);
  // The boxes hold whole numbers within their range, so 172.6 becomes 173 where the range allows
  // it. After OK the choice carries the rounded value, even if the user changed nothing.
  RateSpinBox->setValue(static_cast<int>(std::lround(choice.smooth.rateWpm)));
  PitchSpinBox->setValue(static_cast<int>(std::lround(choice.smooth.pitchHz)));
  // Called directly, as toggled is not sent when SmoothRadio already stood as wanted: on a first
  // run with the samples, the rate and pitch would otherwise stay enabled.
  VoiceChange();
  (smooth ? SmoothRadio : SamplesRadio)->setFocus();
  // choice is written only after OK, so a cancelled dialog leaves it as it was.
  if (exec() != QDialog::Accepted) return false;
  choice = Shown();
  return true;
}
