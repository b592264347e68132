#include "UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "comm_port.h"
#include "hardware_output.h"
#include "tellora/player.hpp"

QString TDesktopDialogs::RunSaveDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

void TDesktopDialogs::ShowError(QWidget* parent, const QString& text, const QString& detail) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tellora"), text, QMessageBox::Ok, parent);
  box.setDetailedText(detail);
  box.exec();
}

void ShowCommandFailure(TUserDialogs& dialogs, QWidget* parent, std::exception_ptr failure,
                        const std::string& connector) {
  try {
    std::rethrow_exception(failure);
  } catch (const tellora::ECommError& error) {
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()),
                      QString::fromStdString(tellora::CommErrorDetail(error)));
  } catch (const tellora::EConvertError& error) {
    dialogs.ShowError(parent, QStringLiteral("Could not send to serial port \"%1\"%2: %3")
                                  .arg(QString::fromStdString(connector),
                                       QString::fromStdString(tellora::DeviceNote(connector)),
                                       QString::fromStdString(error.Message)));
  } catch (const std::exception& error) {
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()));
  } catch (...) {
    dialogs.ShowError(parent,
                      QStringLiteral("The command stopped because of an unexpected error."));
  }
}

std::optional<QString> SoundFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const tellora::AudioOutputError& error) {
    return QString::fromLocal8Bit(error.what());
  } catch (...) {
    return std::nullopt;
  }
}
