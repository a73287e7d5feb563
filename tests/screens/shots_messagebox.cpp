/*
 * Builds a warning question and a plain notice as widgets, without running either as a modal
 * dialog.
 */
#include "tests/screens/screens.h"

#include <QMessageBox>

// The boxes as CDialogUiServices builds them.
ZERAK_SCREEN("messagebox_warning_yesno", [] {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QStringLiteral("Zerak"),
        QStringLiteral("Remove all user spectra on the device?"), QMessageBox::Yes | QMessageBox::No,
        nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Enter presses the default button, so with No here the removal needs a deliberate Yes.
    box->setDefaultButton(QMessageBox::No);
    return std::unique_ptr<QWidget>(std::move(box));
});

ZERAK_SCREEN("messagebox_information_ok", [] {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Information, QStringLiteral("Zerak"), QStringLiteral("Transfer finished."),
        QMessageBox::Ok, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    return std::unique_ptr<QWidget>(std::move(box));
});
