#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

// A small property tree: properties with a name and a shown value, made and
// owned by managers (text, choice and group properties), shown in a
// two-column tree browser that edits values in place through the editor
// factory registered for each manager.

class QtAbstractPropertyManager;
class QTreeWidget;
class QTreeWidgetItem;

class QtProperty
{
public:
    // Removes the property from every property that holds it.
    ~QtProperty();
    QtProperty(const QtProperty &) = delete;
    QtProperty &operator=(const QtProperty &) = delete;

    QString propertyName() const { return m_name; }
    QtAbstractPropertyManager *propertyManager() const { return m_manager; }
    // The value as shown in the browser's second column.
    QString valueText() const;

    QList<QtProperty *> subProperties() const { return m_children; }
    // A property holds another at most once; the held one stays owned by
    // its manager.
    void addSubProperty(QtProperty *property);
    void removeSubProperty(QtProperty *property);

private:
    friend class QtAbstractPropertyManager;
    QtProperty(QtAbstractPropertyManager *manager, const QString &name);

    QtAbstractPropertyManager *m_manager;
    QString m_name;
    QList<QtProperty *> m_children;
    QList<QtProperty *> m_parents;
};

class QtAbstractPropertyManager : public QObject
{
    Q_OBJECT

public:
    explicit QtAbstractPropertyManager(QObject *parent = nullptr);
    ~QtAbstractPropertyManager() override;

    // Properties made by this manager, in order of creation.
    QList<QtProperty *> properties() const { return m_properties; }
    // Deletes every property of this manager; the properties that held them
    // lose them.
    void clear();

    virtual QString valueText(const QtProperty *property) const = 0;

signals:
    void propertyInserted(QtProperty *property, QtProperty *parent);
    void propertyRemoved(QtProperty *property, QtProperty *parent);
    void propertyChanged(QtProperty *property);
    void propertyDestroyed(QtProperty *property);

protected:
    QtProperty *createProperty(const QString &name);
    virtual void uninitializeProperty(QtProperty *) {}

private:
    friend class QtProperty;
    void Forget(QtProperty *property);

    QList<QtProperty *> m_properties;
};

// Properties that only hold others.
class QtGroupPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    using QtAbstractPropertyManager::QtAbstractPropertyManager;
    QtProperty *addProperty(const QString &name);
    QString valueText(const QtProperty *) const override { return QString(); }
};

// Properties holding a value of a variant type; only text values are
// offered (QVariant::String).
class QtVariantPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    using QtAbstractPropertyManager::QtAbstractPropertyManager;
    // nullptr for a type other than QVariant::String.
    QtProperty *addProperty(int propertyType, const QString &name);
    QVariant value(const QtProperty *property) const;
    // Converted to the property's type; emits propertyChanged on a change.
    void setValue(QtProperty *property, const QVariant &value);
    QString valueText(const QtProperty *property) const override;

protected:
    void uninitializeProperty(QtProperty *property) override;

private:
    QHash<const QtProperty *, QString> m_values;
};

// Properties holding one choice of a list of names.
class QtEnumPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    using QtAbstractPropertyManager::QtAbstractPropertyManager;
    QtProperty *addProperty(const QString &name);
    QStringList enumNames(const QtProperty *property) const;
    // Selects the first name (or none for an empty list).
    void setEnumNames(QtProperty *property, const QStringList &names);
    // Index of the selected name, -1 for none.
    int value(const QtProperty *property) const;
    // An index outside the names is ignored.
    void setValue(QtProperty *property, int index);
    QString valueText(const QtProperty *property) const override;

protected:
    void uninitializeProperty(QtProperty *property) override;

private:
    struct Data
    {
        QStringList names;
        int value = -1;
    };
    QHash<const QtProperty *, Data> m_data;
};

// Makes the in-place editor of a property and writes its value back.
class QtAbstractEditorFactoryBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual QWidget *createEditor(QtProperty *property, QWidget *parent) = 0;
    virtual void setEditorData(QWidget *editor, const QtProperty *property) = 0;
    virtual void setPropertyValue(QWidget *editor, QtProperty *property) = 0;
};

// A line edit for the text properties of a QtVariantPropertyManager.
class QtVariantEditorFactory : public QtAbstractEditorFactoryBase
{
    Q_OBJECT

public:
    using QtAbstractEditorFactoryBase::QtAbstractEditorFactoryBase;
    QWidget *createEditor(QtProperty *property, QWidget *parent) override;
    void setEditorData(QWidget *editor, const QtProperty *property) override;
    void setPropertyValue(QWidget *editor, QtProperty *property) override;
};

// A combo box of the names of a QtEnumPropertyManager's property.
class QtEnumEditorFactory : public QtAbstractEditorFactoryBase
{
    Q_OBJECT

public:
    using QtAbstractEditorFactoryBase::QtAbstractEditorFactoryBase;
    QWidget *createEditor(QtProperty *property, QWidget *parent) override;
    void setEditorData(QWidget *editor, const QtProperty *property) override;
    void setPropertyValue(QWidget *editor, QtProperty *property) override;
};

// Two columns, "Property" and "Value": one row per property, sub-properties
// below their holder, all expanded. A value whose manager has a factory is
// edited in place (double click, or a key on the current row); the others
// are read-only. Rows follow the managers' changes one by one, so a group of
// many properties is filled and emptied in time linear in its size.
class QtTreePropertyBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit QtTreePropertyBrowser(QWidget *parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setFactoryForManager(QtAbstractPropertyManager *manager,
                              QtAbstractEditorFactoryBase *factory);
    QtAbstractEditorFactoryBase *factoryFor(const QtProperty *property) const;

    // Top-level properties, in order; a property is added once.
    void addProperty(QtProperty *property);
    void removeProperty(QtProperty *property);
    QList<QtProperty *> properties() const { return m_topLevel; }
    void clear();

    QTreeWidget *treeWidget() const { return m_tree; }
    // The row showing property (the first one), or nullptr.
    QTreeWidgetItem *itemFor(const QtProperty *property) const;
    QtProperty *propertyAt(const QTreeWidgetItem *item) const;

private:
    void Watch(QtAbstractPropertyManager *manager);
    void Rebuild();
    // The rows of property and its sub-properties, not yet in the tree.
    QTreeWidgetItem *MakeItems(QtProperty *property);
    void Expand(QTreeWidgetItem *item);
    // Takes the row out of the tree and deletes it with its rows below.
    void RemoveItem(QTreeWidgetItem *item);
    void Forget(QTreeWidgetItem *item);
    void OnInserted(QtProperty *property, QtProperty *parent);
    void OnRemoved(QtProperty *property, QtProperty *parent);
    void UpdateTexts(QtProperty *property);
    void OnDestroyed(QtProperty *property);

    QTreeWidget *m_tree;
    QList<QtProperty *> m_topLevel;
    QHash<QtAbstractPropertyManager *, QtAbstractEditorFactoryBase *> m_factories;
    QSet<QtAbstractPropertyManager *> m_watched;
    QHash<const QTreeWidgetItem *, QtProperty *> m_items;
    QHash<const QtProperty *, QList<QTreeWidgetItem *>> m_rows; // every row of a property
};
