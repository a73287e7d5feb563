// Grouping rows of the result table into one user group, and dissolving
// such groups. Both hold the evaluation lock throughout, so no spectrum is
// counted while the table and the material model disagree.
#include "app/mainwindow.h"

#include "app/polymergroups.h"
#include "dialogs/messagebox.h"
#include "dialogs/polymergroupdlgs.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

// The chosen rows of the result table: the selected name cells whose row
// has a material, each row once, in the order of the selection.
struct SChosenRows
{
    QList<QTableWidgetItem *> items;
    QList<CMaterial *> materials;
};

QTableWidgetItem *RowItem(const CMaterial *m)
{
    return static_cast<QTableWidgetItem *>(m->viewItem);
}

SChosenRows ChosenRows(QTableWidget *table, const std::function<CMaterial *(int)> &material)
{
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    QList<PolymerGroups::SCell> cells;
    for (const QTableWidgetItem *item : selected)
        cells.append({item->row(), item->column()});
    SChosenRows chosen;
    for (int i : PolymerGroups::PickRows(cells, material)) {
        chosen.items.append(selected.at(i));
        chosen.materials.append(material(cells.at(i).row));
    }
    return chosen;
}

} // namespace

void MainWindow::on_actionGroup_Polymers_triggered()
{
    CLockGuard lock(m_workLock);
    QTableWidget *table = ui->resultTable;
    const auto material = [this](int row) { return MaterialAtRow(row); };
    QString name = PolymerGroups::ProposedName(ChosenRows(table, material).materials.value(0));
    CPolymerGroupNameDlg dlg(this, name);
    for (;;) {
        if (CUiServices::Current().Exec(&dlg) != QDialog::Accepted)
            return;
        name = dlg.GroupName();
        const QString refusal = PolymerGroups::NameRefusal(name, *m_detector.GetMaterials());
        if (refusal.isEmpty())
            break;
        // Asked again with the name as typed, to be mended.
        ShowWarningBox(this, QStringLiteral("WQM"), refusal, QMessageBox::Ok);
    }
    // Chosen again: while the dialog ran, a received start report may have
    // emptied the table and deleted the items chosen before.
    const SChosenRows chosen = ChosenRows(table, material);
    CMaterialGroup *group = PolymerGroups::Create(m_detector, name, chosen.materials);
    if (!group)
        return;

    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    QTableWidgetItem *groupItem = nullptr;
    QList<int> members;
    for (int i = 0; i < chosen.materials.size(); ++i) {
        CMaterial *m = chosen.materials.at(i);
        members.append(m->id);
        if (i == 0) {
            // The first material's row becomes the group's row.
            if (QTableWidgetItem *item = m->viewItem ? RowItem(m) : nullptr) {
                item->setText(name);
                group->viewItem = item;
                group->colour = m->colour;
                groupItem = item;
                if (auto *button = qobject_cast<QPushButton *>(table->cellWidget(item->row(), 0)))
                    button->setProperty("material", group->id);
            }
            m->viewItem = nullptr;
        } else {
            // Cleared first: the selection handlers that run while the row
            // goes must not find the material on a deleted item. Each
            // chosen row occurs once, so this item is still alive.
            m->viewItem = nullptr;
            table->removeRow(chosen.items.at(i)->row());
        }
    }
    // Read after the removals: a removed row above it moved the group's row.
    if (groupItem)
        UpdatePolymerGroupTooltip(groupItem->row(), group->id);
    PolymerGroups::Store(m_conf, *group, members, m_detector.GetMaterials());

    table->setSortingEnabled(sorting);
    table->setUpdatesEnabled(true);
    UpdateResultView(true);
}

void MainWindow::on_actionUngroup_Polymers_triggered()
{
    CLockGuard lock(m_workLock);
    QTableWidget *table = ui->resultTable;
    table->setUpdatesEnabled(false);
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);

    // All groups first: removing a row deletes the selected items in it.
    QList<int> groups;
    const auto material = [this](int row) { return MaterialAtRow(row); };
    for (const CMaterial *m : ChosenRows(table, material).materials) {
        if (m->IsGroup())
            groups.append(m->id);
    }
    for (int id : groups) {
        const CMaterial *group = m_detector.MaterialById(id);
        const int row = group && group->viewItem ? RowItem(group)->row() : -1;
        if (PolymerGroups::Dissolve(m_detector, m_conf, id))
            m_template.RemoveFromAll(MaterialColorKey(id));
        if (row >= 0)
            table->removeRow(row);
    }

    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    UpdateResultView(true);
}
