/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QSortFilterProxyModel>

namespace quorvin::marnic {

// The clips of a lane that lie in or near the visible time range. A lane shows
// only these, so a project of thousands of clips per track keeps the window
// responsive: scrolling creates items for clips coming into view and drops those
// far out of it, and an edit recreates only what is near the view.
//
// The range kept is the visible one widened by a view's width on each side, and
// it moves only once the view has left its middle part, so that scrolling by a
// little changes nothing.
class VisibleClipFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        double visibleStart READ GetVisibleStart WRITE SetVisibleStart NOTIFY visibleRangeChanged)
    Q_PROPERTY(double visibleEnd READ GetVisibleEnd WRITE SetVisibleEnd NOTIFY visibleRangeChanged)
    // The range the clips' waveforms draw: the visible one widened by a quarter of a
    // view's width on each side. It moves once the view has left it or zoomed by more than
    // a tenth, so that clips bound to it are left alone while the view scrolls a
    // little, and never draw much more than is shown.
    Q_PROPERTY(double drawnStart READ GetDrawnStart NOTIFY drawnRangeChanged)
    Q_PROPERTY(double drawnEnd READ GetDrawnEnd NOTIFY drawnRangeChanged)

public:
    explicit VisibleClipFilter(QObject* parent = nullptr);

    double GetVisibleStart() const { return visibleStart_; }
    double GetVisibleEnd() const { return visibleEnd_; }
    void SetVisibleStart(double seconds);
    void SetVisibleEnd(double seconds);

    // The range whose clips are shown (wider than the visible one).
    double GetKeptStart() const { return keptStart_; }
    double GetKeptEnd() const { return keptEnd_; }
    double GetDrawnStart() const { return drawnStart_; }
    double GetDrawnEnd() const { return drawnEnd_; }

Q_SIGNALS:
    void visibleRangeChanged();
    void drawnRangeChanged();

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    void UpdateKeptRange();
    void UpdateDrawnRange(bool end_set);

    double visibleStart_ = 0.0;
    double visibleEnd_ = 0.0;
    double keptStart_ = 0.0;
    double keptEnd_ = -1.0;
    double drawnStart_ = 0.0;
    double drawnEnd_ = -1.0;
    // The visible width the drawn range was set for.
    double drawnForWidth_ = 0.0;
};

}  // namespace quorvin::marnic
