// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

namespace quorvin::marnic {

FileChooser::FileChooser(QObject* parent) : QObject(parent) {}

FileChooser::~FileChooser() {
    delete dialog_.data();
}

bool FileChooser::IsVisible() const {
    return dialog_ && dialog_->isVisible();
}

void FileChooser::open() {
    if (IsVisible())
        return;
    delete dialog_.data();
    auto* dialog = new QFileDialog();
    dialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog everywhere: it can start with a name selected, and its
    // window carries the title.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(title_);
    dialog->setNameFilters(nameFilters_);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    dialog->setAcceptMode(saving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(folders_   ? QFileDialog::Directory
                        : saving_  ? QFileDialog::AnyFile
                        : several_ ? QFileDialog::ExistingFiles
                                   : QFileDialog::ExistingFile);
    if (folders_)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!saving_ && !folders_)
        dialog->setOption(QFileDialog::ReadOnly);
    if (!defaultSuffix_.isEmpty())
        dialog->setDefaultSuffix(defaultSuffix_);
    if (!acceptLabel_.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel_);
    if (!suggestedPath_.isEmpty()) {
        const QFileInfo suggested(suggestedPath_);
        if (suggested.isDir()) {
            dialog->setDirectory(suggested.absoluteFilePath());
        } else {
            dialog->setDirectory(suggested.absolutePath());
            if (saving_)
                dialog->selectFile(suggested.fileName());
        }
    }
    // The window it was opened over gets the keyboard back before anything the
    // answer opens (Alt and a menu's letter work at once after the dialog); it is
    // the dialog's parent for the window manager as well.
    QPointer<QWindow> over = QGuiApplication::focusWindow();
    dialog->winId();
    if (over && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(over);
    const auto give_back = [over] {
        if (over)
            over->requestActivate();
    };
    // Qt tells the chosen files once, as a list (with one file too), so both
    // signals come from it.
    connect(dialog, &QFileDialog::filesSelected, this, [this, give_back](const QStringList& files) {
        if (files.isEmpty())
            return;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        give_back();
        Q_EMIT accepted(urls.front());
        Q_EMIT filesAccepted(urls);
    });
    connect(dialog, &QFileDialog::rejected, this, [this, give_back] {
        give_back();
        Q_EMIT rejected();
    });
    connect(dialog, &QObject::destroyed, this, &FileChooser::visibleChanged);
    dialog->show();
    // The suggested name, selected: what the user types replaces it.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setFocus();
        name->selectAll();
    }
    dialog->raise();
    dialog->activateWindow();
    Q_EMIT visibleChanged();
}

void FileChooser::close() {
    if (dialog_)
        dialog_->reject();
}

}  // namespace quorvin::marnic
