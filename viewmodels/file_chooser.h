/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QFileDialog>

namespace quorvin::marnic {

// A file dialog for QML: Qt's own file dialog, titled, starting at a suggested
// file whose name is selected (so typing replaces it), and matching its name
// filters in any letter case (recorders write ".WAV" as often as ".wav"). Only
// one is open at a time; it is modal to the application.
class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER title_ NOTIFY changed)
    Q_PROPERTY(QString acceptLabel MEMBER acceptLabel_ NOTIFY changed)
    Q_PROPERTY(QStringList nameFilters MEMBER nameFilters_ NOTIFY changed)
    Q_PROPERTY(QString defaultSuffix MEMBER defaultSuffix_ NOTIFY changed)
    Q_PROPERTY(bool saving MEMBER saving_ NOTIFY changed)
    // Chooses an existing folder rather than a file.
    Q_PROPERTY(bool folders MEMBER folders_ NOTIFY changed)
    // Opening: several files may be chosen at once (filesAccepted tells them all).
    Q_PROPERTY(bool several MEMBER several_ NOTIFY changed)
    // Saving: the folder and the name the dialog starts with; opening: a folder
    // (or a file in it). Empty: wherever the dialog was last.
    Q_PROPERTY(QString suggestedPath MEMBER suggestedPath_ NOTIFY changed)
    Q_PROPERTY(bool visible READ IsVisible NOTIFY visibleChanged)

public:
    explicit FileChooser(QObject* parent = nullptr);
    ~FileChooser() override;

    bool IsVisible() const;
    // The dialog while it is open (tests drive it).
    QFileDialog* Dialog() const { return dialog_; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void visibleChanged();
    // The chosen file (the first, when several were chosen).
    void accepted(const QUrl& file);
    // Every chosen file, also when it is one.
    void filesAccepted(const QList<QUrl>& files);
    void rejected();

private:
    QString title_;
    QString acceptLabel_;
    QStringList nameFilters_;
    QString defaultSuffix_;
    bool saving_ = false;
    bool folders_ = false;
    bool several_ = false;
    QString suggestedPath_;
    QPointer<QFileDialog> dialog_;
};

}  // namespace quorvin::marnic
