#pragma once

#include <QObject>

class QTreeView;

// Keeps a folder tree's current folder in view while its file-system model
// reads and sorts the folders around it, which moves the item after the
// tree has scrolled to it. Stops for good once the operator scrolls the tree
// or presses an item. The tree needs its model already; a child of parent.
class CFolderTreeFollower : public QObject
{
public:
    CFolderTreeFollower(QTreeView *tree, QObject *parent);

private:
    void Schedule();
    void Stop() { m_following = false; }

    QTreeView *m_tree;
    bool m_following = true;
    bool m_scheduled = false;
};
