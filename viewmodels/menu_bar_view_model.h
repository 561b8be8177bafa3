/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <vector>

#include "action_table.h"

namespace quorvin::marnic {

class MainWindowViewModel;
class MenuBarViewModel;
class ProjectViewModel;

// One entry of a menu: a command of the action table (its text, shortcut and
// whether it can run now), a separator, or the place of the recent projects.
class ActionItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(QString actionId READ GetId CONSTANT)
    Q_PROPERTY(QString text READ GetText NOTIFY changed)
    Q_PROPERTY(QString shortcut READ GetShortcut CONSTANT)
    Q_PROPERTY(bool enabled READ IsEnabled NOTIFY changed)
    // Whether its shortcut works now: while it is enabled and no menu is open (an
    // open menu has the keys: Left and Right move between menus, not the playhead).
    Q_PROPERTY(bool shortcutEnabled READ IsShortcutEnabled NOTIFY changed)
    Q_PROPERTY(bool separator READ IsSeparator CONSTANT)
    Q_PROPERTY(bool recentProjects READ IsRecentProjects CONSTANT)

public:
    ActionItem(MenuBarViewModel& owner, const morvane::session::Action* action, bool recent);

    QString GetId() const;
    QString GetText() const { return text_; }
    QString GetShortcut() const;
    bool IsEnabled() const { return enabled_; }
    bool IsShortcutEnabled() const;
    bool IsSeparator() const { return action_ == nullptr && !recent_; }
    bool IsRecentProjects() const { return recent_; }

    // Runs the command, when it can run.
    Q_INVOKABLE void trigger();

    void Refresh(const morvane::session::ActionContext& context);

Q_SIGNALS:
    void changed();

private:
    MenuBarViewModel& owner_;
    const morvane::session::Action* action_;
    bool recent_;
    QString text_;
    bool enabled_ = false;
};

// One menu of the bar: its title and entries, as the action table lays them out.
class ActionMenuSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(QString menuId MEMBER id_ CONSTANT)
    Q_PROPERTY(QString title MEMBER title_ CONSTANT)
    Q_PROPERTY(QList<quorvin::marnic::ActionItem*> entries MEMBER entries_ CONSTANT)

public:
    ActionMenuSection(QString id, QString title, QList<ActionItem*> entries, QObject* parent)
        : QObject(parent), id_(std::move(id)), title_(std::move(title)), entries_(entries) {}

private:
    QString id_;
    QString title_;
    QList<ActionItem*> entries_;
};

// The menus and shortcuts of the main window, made from the action table. It
// keeps each command's text and enabled state in step with the project and runs
// the commands the project and the window's model answer for; the others (dialogs,
// zoom, seeking and selecting in the tracks area, a time region's edits, the
// links) it hands to the window as `triggered`.
class MenuBarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(quorvin::marnic::MainWindowViewModel* window MEMBER window_ NOTIFY windowChanged)
    Q_PROPERTY(int recentProjectCount READ GetRecentProjectCount WRITE SetRecentProjectCount NOTIFY
                   recentProjectCountChanged)
    Q_PROPERTY(QList<quorvin::marnic::ActionMenuSection*> menus MEMBER menus_ CONSTANT)
    Q_PROPERTY(QList<quorvin::marnic::ActionItem*> recentBefore MEMBER recentBefore_ CONSTANT)
    Q_PROPERTY(QList<quorvin::marnic::ActionItem*> recentAfter MEMBER recentAfter_ CONSTANT)
    // A menu of the bar is open: the shortcuts wait until it closes.
    Q_PROPERTY(bool menuOpen READ IsMenuOpen WRITE SetMenuOpen NOTIFY menuOpenChanged)

public:
    explicit MenuBarViewModel(QObject* parent = nullptr);

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    int GetRecentProjectCount() const { return recentProjectCount_; }
    bool IsMenuOpen() const { return menuOpen_; }
    void SetMenuOpen(bool open);
    void SetRecentProjectCount(int count);

    // The entry of the command `id` (null for an id not in the table).
    Q_INVOKABLE quorvin::marnic::ActionItem* action(const QString& id) const;
    // Runs `id` as its menu item or shortcut would, when it can run now.
    Q_INVOKABLE void trigger(const QString& id);
    // A project of the recent list was chosen in either menu bar.
    Q_INVOKABLE void chooseRecentProject(const QUrl& file) { Q_EMIT recentProjectChosen(file); }

    // The project's state as the rules see it.
    morvane::session::ActionContext Context() const;
    void Refresh();

Q_SIGNALS:
    void projectChanged();
    void windowChanged();
    void recentProjectCountChanged();
    void menuOpenChanged();
    // A command for the window: open a dialog, zoom, quit and the like.
    void triggered(const QString& id);
    void recentProjectChosen(const QUrl& file);

private:
    friend class ActionItem;
    void Run(const morvane::session::Action& action);
    QList<ActionItem*> Entries(std::span<const std::string_view> ids);

    QPointer<ProjectViewModel> project_;
    QPointer<MainWindowViewModel> window_;
    int recentProjectCount_ = 0;
    bool menuOpen_ = false;
    std::vector<QMetaObject::Connection> connections_;
    QList<ActionItem*> items_;
    QList<ActionMenuSection*> menus_;
    QList<ActionItem*> recentBefore_;
    QList<ActionItem*> recentAfter_;
};

}  // namespace quorvin::marnic
