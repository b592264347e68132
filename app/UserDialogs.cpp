/*
 * Runs the file dialog and the error box, and turns an exception into words for the user.
 * RunFileDialog fits the dialog's width before it blocks in exec. ShowCommandFailure rethrows the
 * exception it is handed so that the catch clauses can sort it by type, and reports through the
 * TUserDialogs it is given; SoundFailure sorts in the same way but only returns a text.
 */
#include "UserDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "comm_port.h"
#include "hardware_output.h"
#include "tellora/player.hpp"

QString TDesktopDialogs::RunFileDialog(QFileDialog& dialog) {
  FitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // first() needs a list that is not empty, so an accepted dialog without a selection counts as
  // cancelled.
  return chosen.isEmpty() ? QString() : chosen.first();
}

// Qt's own file dialog opens with narrow columns, and the state it keeps from one run to the next
// may cut the names short ("bo...av"). The names take what the other columns leave, and the
// dialog room for a long name beside them, as far as the screen allows. A desktop's native dialog
// has none of these parts and is left as it is.
void FitFileDialog(QFileDialog& dialog) {
  auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (files == nullptr || places == nullptr || splitter == nullptr) return;
  const QFontMetrics metrics = files->fontMetrics();
  const int padding = 4 * metrics.averageCharWidth();
  const QDateTime latest(QDate(2000, 12, 28), QTime(23, 58, 58));  // wide digits, a long month
  // clang-format off
  const std::pair<int, QString> widest[] = {{1, QStringLiteral("999.9 KiB")},
                                            {2, QStringLiteral("WAV audio")},
                                            {3, QLocale::system().toString(latest, QLocale::ShortFormat)}};
  // clang-format on
  QHeaderView* columns = files->header();
  // Otherwise the last column would take spare width that belongs to the names in column 0.
  columns->setStretchLastSection(false);
  columns->setSectionResizeMode(0, QHeaderView::Stretch);
  int others = 0;
  for (const auto& [column, text] : widest) {
    columns->setSectionResizeMode(column, QHeaderView::Interactive);
    columns->resizeSection(column, metrics.horizontalAdvance(text) + padding);
    // Read back rather than summed from the widths asked for, as the header may hold a column to
    // its least width.
    others += columns->sectionSize(column);
  }
  const int nameWidth =
      metrics.horizontalAdvance(QStringLiteral("a-rather-long-name-of-a-speech-file.wav"));
  const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() + padding;
  const int filesWidth = nameWidth + padding + others + 2 * files->frameWidth() +
                         files->verticalScrollBar()->sizeHint().width();
  // What the dialog needs beside the splitter, such as its margins; never below 0, so that it
  // cannot narrow the sum.
  const int extra = std::max(dialog.sizeHint().width() - splitter->sizeHint().width(), 0);
  const QScreen* screen = dialog.screen();
  const int wanted =
      std::max(dialog.width(), placesWidth + splitter->handleWidth() + filesWidth + extra);
  // Without a screen the room is the wanted width itself, and the limit below changes nothing. On
  // a screen with 1000 pixels free, a wanted 1200 is cut to 1000.
  const int room = screen != nullptr ? screen->availableGeometry().width() : wanted;
  // The splitter keeps its own size here and shares it out by the ratio of these two.
  splitter->setSizes({placesWidth, filesWidth});
  dialog.resize(std::min(wanted, room), dialog.height());
}

void TDesktopDialogs::ShowError(QWidget* parent, const QString& text, const QString& detail) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tellora"), text, QMessageBox::Ok, parent);
  box.setDetailedText(detail);
  box.exec();
}

void ShowCommandFailure(TUserDialogs& dialogs, QWidget* parent, std::exception_ptr failure,
                        const std::string& connector) {
  // failure must hold an exception: rethrowing a null pointer is undefined.
  try {
    std::rethrow_exception(failure);
  } catch (const tellora::ECommError& error) {
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()),
                      QString::fromStdString(tellora::CommErrorDetail(error)));
  } catch (const tellora::EConvertError& error) {
    // The three texts go in by one call, so a percent sign and digit within one of them is not
    // filled again.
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
    // Any other exception ends here and gives no value.
    return std::nullopt;
  }
}
