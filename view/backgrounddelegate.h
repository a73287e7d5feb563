#pragma once

#include <QStyledItemDelegate>

// Cell painting of the result table: every cell keeps its own background
// (the material colour) also when selected; a selected cell is marked by a
// dark grey frame with black dashes instead of the selection colour.
// A number shows rounded to the decimals that fit its cell, so a column
// narrower than the number's full text still shows a whole value; the
// model keeps the full value. A text the cell cannot show whole leads its
// tool tip.
class BackgroundDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~BackgroundDelegate() override = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The cell's own tool tip, led by its whole text when the cell shows
    // less of it; empty when it has neither.
    QString ToolTip(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
