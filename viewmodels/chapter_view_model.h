/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The engine's controller is declared at global scope, outside the namespace, so this header needs
// no engine include.
struct DovrenController;

namespace quorvin::marnic {

// One chapter marker, read from the model whenever QML reads a property.
class ChapterViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(int chapterId READ GetChapterId NOTIFY chapterIdChanged)
    Q_PROPERTY(QString title READ GetTitle NOTIFY titleChanged)
    Q_PROPERTY(double startAt READ GetStartAt NOTIFY startAtChanged)
    Q_PROPERTY(bool isSelected READ GetIsSelected NOTIFY isSelectedChanged)

public:
    // The controller is held by reference and must outlive this object. The chapter id is fixed
    // for the object's whole life.
    ChapterViewModel(DovrenController& controller, int chapter_id, QObject* parent = nullptr);

    int GetChapterId() const { return chapterId_; }
    // Each getter asks the engine anew, so a read always reflects the model, but the change
    // signals fire only when someone emits them.
    QString GetTitle() const;
    double GetStartAt() const;
    bool GetIsSelected() const;

    Q_INVOKABLE void changeTitle(const QString& title);

Q_SIGNALS:
    void chapterIdChanged();
    void titleChanged();
    void startAtChanged();
    void isSelectedChanged();

private:
    // A reference member makes the object non-assignable; it is bound once in the constructor.
    DovrenController& controller_;
    int chapterId_;
};

}  // namespace quorvin::marnic
