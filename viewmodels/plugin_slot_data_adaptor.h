/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QStringList>

namespace quorvin::marnic {

class ProjectViewModel;

// What the four effect slots of one strip hold, as four parallel lists that QML
// binds to. Shared by the master strip (the project) and every track. Nothing is
// cached: each read asks the model and the plug-in loader.
class PluginSlotDataAdaptor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(QList<bool> fxSlotReadyList READ GetFxSlotReadyList NOTIFY fxSlotReadyListChanged)
    Q_PROPERTY(QStringList fxSlotNameList READ GetFxSlotNameList NOTIFY fxSlotNameListChanged)
    Q_PROPERTY(QList<bool> fxSlotBypassList READ GetFxSlotBypassList NOTIFY fxSlotBypassListChanged)
    Q_PROPERTY(QList<bool> fxSlotEditorStateList READ GetFxSlotEditorStateList NOTIFY
                   fxSlotEditorStateListChanged)

public:
    using QObject::QObject;

    virtual ProjectViewModel* GetProject() const = 0;
    // The model's track id whose slots are shown; -1 is the master strip.
    virtual int GetTrackIdForPluginSlot() const = 0;

    QList<bool> GetFxSlotReadyList() const;
    QStringList GetFxSlotNameList() const;
    QList<bool> GetFxSlotBypassList() const;
    QList<bool> GetFxSlotEditorStateList() const;

public Q_SLOTS:
    void UpdateFxSlots();
    void UpdateFxSlotStates();

Q_SIGNALS:
    void fxSlotReadyListChanged();
    void fxSlotNameListChanged();
    void fxSlotBypassListChanged();
    void fxSlotEditorStateListChanged();

private:
    // The states the bindings were last told of: the tick polls them, and only a
    // change is passed on.
    QList<bool> shownBypass_;
    QList<bool> shownEditorState_;
};

}  // namespace quorvin::marnic
