/*
 * Scrolls the tree back to its current item after rows arrive, the layout changes or another item
 * becomes current. Schedule queues the scroll on the event loop, and Stop turns later requests
 * into no-ops.
 */
#include "dialogs/foldertreefollower.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

CFolderTreeFollower::CFolderTreeFollower(QTreeView *tree, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
{
    QAbstractItemModel *model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &CFolderTreeFollower::Schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CFolderTreeFollower::Schedule);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CFolderTreeFollower::Schedule);
    // Only the operator's scrolling triggers slider actions.
    connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &CFolderTreeFollower::Stop);
    connect(tree, &QAbstractItemView::pressed, this, &CFolderTreeFollower::Stop);
}

void CFolderTreeFollower::Schedule()
{
    // Forty insertions in one batch give one scroll, because m_scheduled holds until the timer
    // fires.
    if (!m_following || m_scheduled)
        return;
    // Once the batch of insertions and the sort that follows are through.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        const QModelIndex current = m_tree->currentIndex();
        // Tested again, since Stop may have run while the timer was pending.
        if (m_following && current.isValid())
            m_tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
}
