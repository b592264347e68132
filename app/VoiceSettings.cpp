#include "VoiceSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

QSpinBox* SpinBox(QWidget* parent, double least, double most, const QString& unit) {
  auto* box = new QSpinBox(parent);
  box->setRange(static_cast<int>(least), static_cast<int>(most));
  box->setSuffix(unit);
  return box;
}

}  // namespace

TVoiceSettingsForm::TVoiceSettingsForm(QWidget* parent) : QDialog(parent) {
  using tellora::SmoothSettings;
  setWindowTitle(QStringLiteral("Voice"));
  RateLabel = new QLabel(QStringLiteral("&Rate:"), this);
  RateSpinBox = SpinBox(this, SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm,
                        QStringLiteral(" words a minute"));
  RateLabel->setBuddy(RateSpinBox);
  PitchLabel = new QLabel(QStringLiteral("&Pitch:"), this);
  PitchSpinBox = SpinBox(this, SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz,
                         QStringLiteral(" Hz"));
  PitchLabel->setBuddy(PitchSpinBox);
  NoteLabel = new QLabel(
      QStringLiteral("For the smooth voice; the sample voice speaks as the chip does."), this);
  OKButton = new QPushButton(QStringLiteral("&OK"), this);
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(RateLabel, 0, 0);
  grid->addWidget(RateSpinBox, 0, 1);
  grid->addWidget(PitchLabel, 1, 0);
  grid->addWidget(PitchSpinBox, 1, 1);
  grid->addWidget(NoteLabel, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 3, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

bool TVoiceSettingsForm::Edit(tellora::SmoothSettings& settings) {
  RateSpinBox->setValue(static_cast<int>(std::lround(settings.rateWpm)));
  PitchSpinBox->setValue(static_cast<int>(std::lround(settings.pitchHz)));
  RateSpinBox->setFocus();
  if (exec() != QDialog::Accepted) return false;
  settings.rateWpm = RateSpinBox->value();
  settings.pitchHz = PitchSpinBox->value();
  return true;
}
