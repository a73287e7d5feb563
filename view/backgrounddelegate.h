#pragma once

#include <QStyledItemDelegate>

// Cell painting of the result table: every cell keeps its own background
// (the material colour) also when selected; a selected cell is marked by a
// dark grey frame with black dashes instead of the selection colour.
class BackgroundDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~BackgroundDelegate() override = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
