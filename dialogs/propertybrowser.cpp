/*
 * Keeps a two-column tree in step with properties owned by managers and writes edits back to them.
 * Properties are linked both ways, to those they hold and to their holders; addSubProperty and
 * removeSubProperty report through the holder's manager, so the browser watches the manager of
 * every property it shows. The text and choice managers store values by property pointer. An edit
 * runs from the delegate through the factory to the manager, whose propertyChanged signal then
 * refreshes the rows. A property can have several rows, one under each holder, so m_items and
 * m_rows map both ways and must change together.
 */
#include "dialogs/propertybrowser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// A cell shows the start of a long text: laying out megabytes for one row
// of a narrow column holds the window for minutes. The property keeps the
// whole text, and so does its editor.
const int kShownLength = 1000;

// Exactly 1000 characters pass unchanged; 1500 become the first 1000 plus an ellipsis, 1001 in
// all.
QString Shown(const QString &text)
{
    if (text.size() <= kShownLength)
        return text;
    // Cutting between the halves of a surrogate pair would leave a broken character, so with a
    // high surrogate at index 999 only 999 characters are kept.
    const int cut = text.at(kShownLength - 1).isHighSurrogate() ? kShownLength - 1 : kShownLength;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

// --- QtProperty ---

QtProperty::QtProperty(QtAbstractPropertyManager *manager, const QString &name)
    : m_manager(manager)
    , m_name(name)
{
}

QtProperty::~QtProperty()
{
    // A copy, because each removeSubProperty call takes a holder out of m_parents while the loop
    // runs.
    const QList<QtProperty *> parents = m_parents;
    for (QtProperty *parent : parents)
        parent->removeSubProperty(this);
    // The held properties live on and only lose their link to this one. No propertyRemoved is sent
    // for them: the browser deletes their rows together with the row they stand under.
    for (QtProperty *child : qAsConst(m_children))
        child->m_parents.removeAll(this);
    m_children.clear();
    m_manager->Forget(this);
}

QString QtProperty::valueText() const
{
    return m_manager->valueText(this);
}

void QtProperty::addSubProperty(QtProperty *property)
{
    // Asked of the new one: it has few holders, while this may hold many.
    if (!property || property == this || property->m_parents.contains(this))
        return;
    m_children.append(property);
    property->m_parents.append(this);
    // Sent by the holder's manager, which may differ from the manager of the inserted property.
    // Both links are set by now, so a receiver sees the finished state.
    emit m_manager->propertyInserted(property, this);
}

void QtProperty::removeSubProperty(QtProperty *property)
{
    // Searched from the end: a manager clears its newest properties first.
    const int index = m_children.lastIndexOf(property);
    if (index < 0)
        return;
    m_children.removeAt(index);
    property->m_parents.removeAll(this);
    emit m_manager->propertyRemoved(property, this);
}

// --- managers ---

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject *parent)
    : QObject(parent)
{
}

QtAbstractPropertyManager::~QtAbstractPropertyManager()
{
    // The derived part is already gone here, so uninitializeProperty resolves to the empty base
    // version and does not touch the destroyed value tables. A pure virtual in its place would
    // break this call.
    clear();
}

void QtAbstractPropertyManager::clear()
{
    // Each delete comes back through Forget, which takes the property off m_properties, so the
    // loop ends. Starting with the last one lets the searches from the end hit at once.
    while (!m_properties.isEmpty())
        delete m_properties.last();
}

QtProperty *QtAbstractPropertyManager::createProperty(const QString &name)
{
    auto *property = new QtProperty(this, name);
    m_properties.append(property);
    return property;
}

void QtAbstractPropertyManager::Forget(QtProperty *property)
{
    const int index = m_properties.lastIndexOf(property);
    if (index >= 0)
        m_properties.removeAt(index);
    // The stored value goes before the signal, so receivers of propertyDestroyed should treat the
    // pointer as a key to drop and not ask for its value.
    uninitializeProperty(property);
    emit propertyDestroyed(property);
}

QtProperty *QtGroupPropertyManager::addProperty(const QString &name)
{
    return createProperty(name);
}

QtProperty *QtVariantPropertyManager::addProperty(int propertyType, const QString &name)
{
    if (propertyType != QVariant::String)
        return nullptr;
    QtProperty *property = createProperty(name);
    // The entry marks the property as known: value() now gives an empty text, whereas without an
    // entry it gives an invalid QVariant and setValue does nothing.
    m_values.insert(property, QString());
    return property;
}

QVariant QtVariantPropertyManager::value(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    return it == m_values.constEnd() ? QVariant() : QVariant(*it);
}

void QtVariantPropertyManager::setValue(QtProperty *property, const QVariant &value)
{
    const auto it = m_values.find(property);
    // An equal text sends no signal, so closing an editor without a change leaves the rows alone.
    if (it == m_values.end() || *it == value.toString())
        return;
    *it = value.toString();
    emit propertyChanged(property);
}

QString QtVariantPropertyManager::valueText(const QtProperty *property) const
{
    return m_values.value(property);
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

QtProperty *QtEnumPropertyManager::addProperty(const QString &name)
{
    QtProperty *property = createProperty(name);
    m_data.insert(property, Data());
    return property;
}

QStringList QtEnumPropertyManager::enumNames(const QtProperty *property) const
{
    return m_data.value(property).names;
}

void QtEnumPropertyManager::setEnumNames(QtProperty *property, const QStringList &names)
{
    const auto it = m_data.find(property);
    if (it == m_data.end())
        return;
    it->names = names;
    // The earlier choice is not carried over, even if its name is in the new list: with index 2
    // chosen, a new list of five names starts again at 0. The signal goes out even for an
    // identical list.
    it->value = names.isEmpty() ? -1 : 0;
    emit propertyChanged(property);
}

int QtEnumPropertyManager::value(const QtProperty *property) const
{
    return m_data.value(property).value;
}

void QtEnumPropertyManager::setValue(QtProperty *property, int index)
{
    const auto it = m_data.find(property);
    // With three names only 0 to 2 pass. The -1 that an empty combo box reports is dropped here
    // too.
    if (it == m_data.end() || index < 0 || index >= it->names.size() || index == it->value)
        return;
    it->value = index;
    emit propertyChanged(property);
}

QString QtEnumPropertyManager::valueText(const QtProperty *property) const
{
    const Data data = m_data.value(property);
    // QList::value gives an empty string for an index outside the list, which covers both -1 and a
    // property without data.
    return data.names.value(data.value);
}

void QtEnumPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_data.remove(property);
}

// --- editor factories ---

QWidget *QtVariantEditorFactory::createEditor(QtProperty *property, QWidget *parent)
{
    auto *manager = qobject_cast<QtVariantPropertyManager *>(property->propertyManager());
    if (!manager)
        return nullptr;
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    // The default limit would cut a longer value when the editor closes.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

void QtVariantEditorFactory::setEditorData(QWidget *editor, const QtProperty *property)
{
    // Filled from the property and not from the row, whose text may be shortened; otherwise the
    // commit would write the shortened text back as the value.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(property->valueText());
}

void QtVariantEditorFactory::setPropertyValue(QWidget *editor, QtProperty *property)
{
    auto *manager = qobject_cast<QtVariantPropertyManager *>(property->propertyManager());
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && manager)
        manager->setValue(property, edit->text());
}

QWidget *QtEnumEditorFactory::createEditor(QtProperty *property, QWidget *parent)
{
    auto *manager = qobject_cast<QtEnumPropertyManager *>(property->propertyManager());
    if (!manager)
        return nullptr;
    auto *combo = new QComboBox(parent);
    // The items keep the order of the names, so the combo box index is the manager's index in both
    // directions.
    combo->addItems(manager->enumNames(property));
    return combo;
}

void QtEnumEditorFactory::setEditorData(QWidget *editor, const QtProperty *property)
{
    auto *manager = qobject_cast<QtEnumPropertyManager *>(property->propertyManager());
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && manager)
        combo->setCurrentIndex(manager->value(property));
}

void QtEnumEditorFactory::setPropertyValue(QWidget *editor, QtProperty *property)
{
    auto *manager = qobject_cast<QtEnumPropertyManager *>(property->propertyManager());
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && manager)
        manager->setValue(property, combo->currentIndex());
}

// --- browser ---

namespace {

// Hands the value column's editing to the factory of the row's property.
class CPropertyBrowserDelegate : public QStyledItemDelegate
{
public:
    explicit CPropertyBrowserDelegate(QtTreePropertyBrowser *browser)
        : QStyledItemDelegate(browser)
        , m_browser(browser)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        QtProperty *property = PropertyOf(index);
        QtAbstractEditorFactoryBase *factory = m_browser->factoryFor(property);
        // The editable flag applies to the whole row, so the column is checked here to keep the
        // name cell without an editor.
        return factory && index.column() == 1 ? factory->createEditor(property, parent) : nullptr;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QtProperty *property = PropertyOf(index);
        if (QtAbstractEditorFactoryBase *factory = m_browser->factoryFor(property))
            factory->setEditorData(editor, property);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The manager's change signal updates the row.
        QtProperty *property = PropertyOf(index);
        if (QtAbstractEditorFactoryBase *factory = m_browser->factoryFor(property))
            factory->setPropertyValue(editor, property);
    }

private:
    static QtProperty *PropertyOf(const QModelIndex &index)
    {
        // Only column 0 carries the pointer, so an index in the value column is first led to its
        // neighbour. A row without one yields nullptr, for which factoryFor finds no factory.
        const QVariant stored = index.sibling(index.row(), 0).data(Qt::UserRole);
        return reinterpret_cast<QtProperty *>(stored.value<quintptr>());
    }

    QtTreePropertyBrowser *m_browser;
};

} // namespace

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget *parent)
    : QWidget(parent)
    , m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::SelectedClicked);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->header()->setDefaultSectionSize(220);
    // The view does not own its delegate. As a child of the browser it is still there when the
    // destructor deletes the tree.
    m_tree->setItemDelegate(new CPropertyBrowserDelegate(this));
}

// Disconnecting comes before deleting the tree: a value committed by a closing editor makes its
// manager emit propertyChanged, and UpdateTexts would then reach for rows that are being
// destroyed.
QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // Managers may outlive the browser.
    for (QtAbstractPropertyManager *manager : qAsConst(m_watched))
        disconnect(manager, nullptr, this, nullptr);
    // An editor still open commits as it goes; the tree goes first, while
    // the factories it reaches through this browser are still here.
    delete m_tree;
    m_tree = nullptr;
}

void QtTreePropertyBrowser::setFactoryForManager(QtAbstractPropertyManager *manager,
                                                 QtAbstractEditorFactoryBase *factory)
{
    m_factories.insert(manager, factory);
    Watch(manager);
    // Rows get their editable flag when they are made, so existing ones have to be made anew. This
    // also expands again whatever the user had collapsed.
    Rebuild();
}

QtAbstractEditorFactoryBase *QtTreePropertyBrowser::factoryFor(const QtProperty *property) const
{
    return property ? m_factories.value(property->propertyManager()) : nullptr;
}

void QtTreePropertyBrowser::addProperty(QtProperty *property)
{
    if (!property || m_topLevel.contains(property))
        return;
    m_topLevel.append(property);
    QTreeWidgetItem *item = MakeItems(property);
    m_tree->addTopLevelItem(item);
    // Expansion is a state of the view, so it takes effect only once the item is in the tree.
    Expand(item);
}

void QtTreePropertyBrowser::removeProperty(QtProperty *property)
{
    if (!m_topLevel.removeAll(property))
        return;
    // A copy, since RemoveItem changes m_rows. Rows below a holder stay, as the property is still
    // held there.
    const QList<QTreeWidgetItem *> rows = m_rows.value(property);
    for (QTreeWidgetItem *row : rows) {
        if (!row->parent())
            RemoveItem(row);
    }
}

void QtTreePropertyBrowser::clear()
{
    m_topLevel.clear();
    // With no top-level property left this just empties the tree and both maps; the managers stay
    // watched and keep their factories.
    Rebuild();
}

QTreeWidgetItem *QtTreePropertyBrowser::itemFor(const QtProperty *property) const
{
    const QList<QTreeWidgetItem *> rows = m_rows.value(property);
    if (rows.size() <= 1)
        return rows.value(0);
    // m_rows lists rows in the order they were made, which need not be their order on screen, so
    // with several rows the tree is walked from the top.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (m_items.value(*it) == property)
            return *it;
    }
    return nullptr;
}

QtProperty *QtTreePropertyBrowser::propertyAt(const QTreeWidgetItem *item) const
{
    return m_items.value(item);
}

void QtTreePropertyBrowser::Watch(QtAbstractPropertyManager *manager)
{
    // A second set of connections would run each handler twice and insert every new row double.
    if (!manager || m_watched.contains(manager))
        return;
    m_watched.insert(manager);
    connect(manager, &QtAbstractPropertyManager::propertyInserted, this,
            [this](QtProperty *property, QtProperty *parent) { OnInserted(property, parent); });
    connect(manager, &QtAbstractPropertyManager::propertyRemoved, this,
            [this](QtProperty *property, QtProperty *parent) { OnRemoved(property, parent); });
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this,
            [this](QtProperty *property) { UpdateTexts(property); });
    connect(manager, &QtAbstractPropertyManager::propertyDestroyed, this,
            [this](QtProperty *property) { OnDestroyed(property); });
    // By now the manager has deleted its properties, so their rows are gone. Dropping the address
    // matters because a later manager could be created at the same one and would be taken for
    // watched.
    connect(manager, &QObject::destroyed, this,
            [this, manager] { m_watched.remove(manager), m_factories.remove(manager); });
}

void QtTreePropertyBrowser::Rebuild()
{
    // The maps are emptied first, so a signal arriving while the tree deletes its rows finds no
    // row to touch.
    m_items.clear();
    m_rows.clear();
    m_tree->clear();
    for (QtProperty *property : qAsConst(m_topLevel)) {
        QTreeWidgetItem *item = MakeItems(property);
        m_tree->addTopLevelItem(item);
        Expand(item);
    }
}

QTreeWidgetItem *QtTreePropertyBrowser::MakeItems(QtProperty *property)
{
    // Managers without a factory are watched as well, as groups and read-only values change too.
    Watch(property->propertyManager());
    // Filled before it joins the tree, so the model reports it once.
    auto *item = new QTreeWidgetItem;
    m_items.insert(item, property);
    m_rows[property].append(item);
    item->setText(0, Shown(property->propertyName()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(property)));
    item->setText(1, Shown(property->valueText()));
    if (factoryFor(property))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    const QList<QtProperty *> children = property->subProperties();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(children.size());
    for (QtProperty *child : children)
        rows.append(MakeItems(child));
    item->addChildren(rows);
    return item;
}

void QtTreePropertyBrowser::Expand(QTreeWidgetItem *item)
{
    if (item->childCount() == 0)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        Expand(item->child(i));
}

void QtTreePropertyBrowser::RemoveItem(QTreeWidgetItem *item)
{
    // Rows go mostly from the end; the search from the front is the exception.
    if (QTreeWidgetItem *parent = item->parent()) {
        const int last = parent->childCount() - 1;
        parent->takeChild(parent->child(last) == item ? last : parent->indexOfChild(item));
    } else {
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    }
    // Has to run before the delete, because it walks the child rows to drop their map entries too.
    Forget(item);
    delete item;
}

void QtTreePropertyBrowser::Forget(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    const auto rows = m_rows.find(m_items.take(item));
    if (rows == m_rows.end())
        return;
    rows->removeOne(item);
    // No empty list is left behind, so a key in m_rows means that the property has a row.
    if (rows->isEmpty())
        m_rows.erase(rows);
}

void QtTreePropertyBrowser::OnInserted(QtProperty *property, QtProperty *parent)
{
    // A holder that is not shown needs nothing now; its sub-properties get their rows when
    // MakeItems builds its own.
    const QList<QTreeWidgetItem *> parentRows = m_rows.value(parent);
    if (parentRows.isEmpty())
        return;
    const int index = parent->subProperties().lastIndexOf(property);
    for (QTreeWidgetItem *parentRow : parentRows) {
        QTreeWidgetItem *item = MakeItems(property);
        // Each row of the holder gets its own copy of the subtree. With three sub-properties
        // already there, the new one has index 3 and goes in at the end; the bounds keep the
        // position valid if rows and list differ in length.
        parentRow->insertChild(qBound(0, index, parentRow->childCount()), item);
        // A holder without rows below it was never expanded, so its first one opens it. A holder
        // the user has collapsed opens again as well.
        if (!parentRow->isExpanded())
            parentRow->setExpanded(true);
        Expand(item);
    }
}

void QtTreePropertyBrowser::OnRemoved(QtProperty *property, QtProperty *parent)
{
    const QList<QTreeWidgetItem *> rows = m_rows.value(property);
    for (QTreeWidgetItem *row : rows) {
        // Only rows under this holder go; those under other holders and at the top level remain.
        if (row->parent() && m_items.value(row->parent()) == parent)
            RemoveItem(row);
    }
}

void QtTreePropertyBrowser::OnDestroyed(QtProperty *property)
{
    // Its holders have let it go already; what is left are top-level rows.
    m_topLevel.removeAll(property);
    // Sub-properties lose the rows below these, but keep the ones they have elsewhere.
    const QList<QTreeWidgetItem *> rows = m_rows.value(property);
    for (QTreeWidgetItem *row : rows)
        RemoveItem(row);
}

void QtTreePropertyBrowser::UpdateTexts(QtProperty *property)
{
    const auto rows = m_rows.constFind(property);
    if (rows == m_rows.constEnd())
        return;
    // Only the value column is refreshed, as a property's name is fixed when it is created.
    for (QTreeWidgetItem *row : *rows)
        row->setText(1, Shown(property->valueText()));
}
