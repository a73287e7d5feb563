/*
 * Exercises a tree in which managers hold properties and their values, groups nest them, and a
 * browser shows each as a row with a name and a value. Changes run both ways: a value set through
 * a manager reaches the row, and an edit in the row goes back to the property. init builds the
 * same small tree before each test, two groups with one member each, and cleanup takes it down,
 * browser first. Rows flattens the tree to text so that a whole layout compares at once.
 */
#include "dialogs/propertybrowser.h"
#include "tests/support/widgets/widgettest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// The rows of the tree, depth-first: indent + name + "=" + value.
QStringList Rows(QTreeWidget *tree)
{
    QStringList rows;
    // The iterator gives a parent before its children. Depth is the number of parents, one blank
    // for each, so the member of a group reads " gain=3".
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        rows << QString(depth, QLatin1Char(' ')) + (*it)->text(0) + QLatin1Char('=')
                    + (*it)->text(1);
    }
    return rows;
}

} // namespace

class TestPropertyBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void init();
    void cleanup();

    void showsGroupsWithTheirProperties();
    void valuesFollowTheManagers();
    void clearingAManagerEmptiesItsGroups();
    void editsInPlace_data();
    void editsInPlace();
    void groupsAreNotEditable();
    void manyPropertiesComeAndGo();
    void longValuesShownShortKeptWhole();
    void goesWithAnEditorOpen();

private:
    // init builds these anew for each test and data row. The raw pointers below belong to the
    // managers, so after a manager's clear() those of its properties must not be used.
    std::unique_ptr<QtGroupPropertyManager> m_groups;
    std::unique_ptr<QtVariantPropertyManager> m_texts;
    std::unique_ptr<QtEnumPropertyManager> m_choices;
    std::unique_ptr<QtTreePropertyBrowser> m_browser;
    QtProperty *m_device = nullptr;
    QtProperty *m_gpio = nullptr;
    QtProperty *m_gain = nullptr;
    QtProperty *m_led = nullptr;
};

void TestPropertyBrowser::init()
{
    m_groups = std::make_unique<QtGroupPropertyManager>();
    m_texts = std::make_unique<QtVariantPropertyManager>();
    m_choices = std::make_unique<QtEnumPropertyManager>();
    m_browser = std::make_unique<QtTreePropertyBrowser>();
    // Texts and choices get an editor factory. The group manager gets none, and
    // groupsAreNotEditable checks that its rows cannot be edited.
    m_browser->setFactoryForManager(m_texts.get(), new QtVariantEditorFactory(m_browser.get()));
    m_browser->setFactoryForManager(m_choices.get(), new QtEnumEditorFactory(m_browser.get()));
    m_device = m_groups->addProperty(QStringLiteral("Device Settings"));
    m_gpio = m_groups->addProperty(QStringLiteral("GPIO Settings"));
    // Both groups enter the browser empty and get their members afterwards, so the tests rely on
    // the browser following a group that is already on show.
    m_browser->addProperty(m_device);
    m_browser->addProperty(m_gpio);
    m_gain = m_texts->addProperty(QVariant::String, QStringLiteral("gain"));
    m_texts->setValue(m_gain, QStringLiteral("3"));
    m_device->addSubProperty(m_gain);
    m_led = m_choices->addProperty(QStringLiteral("pins/led"));
    // The names come before the value, because an index without a choice is ignored. Index 1 then
    // selects the second name, P9_14.
    m_choices->setEnumNames(m_led, {QStringLiteral("P8_1"), QStringLiteral("P9_14")});
    m_choices->setValue(m_led, 1);
    m_gpio->addSubProperty(m_led);
    m_browser->resize(500, 300);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
}

void TestPropertyBrowser::cleanup()
{
    // The browser goes while the managers and their properties still exist. After
    // goesWithAnEditorOpen it is already gone, and this reset() does nothing.
    m_browser.reset();
    m_texts.reset();
    m_choices.reset();
    m_groups.reset();
}

void TestPropertyBrowser::showsGroupsWithTheirProperties()
{
    QTreeWidget *tree = m_browser->treeWidget();
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Property"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
    QCOMPARE(Rows(tree), QStringList({QStringLiteral("Device Settings="),
                                      QStringLiteral(" gain=3"),
                                      QStringLiteral("GPIO Settings="),
                                      QStringLiteral(" pins/led=P9_14")}));
    // Nothing in the test expands the group; the browser does so itself.
    QVERIFY(m_browser->itemFor(m_gain)->parent()->isExpanded());
    QCOMPARE(m_browser->propertyAt(m_browser->itemFor(m_led)), m_led);
    // A property is added to a group once; only text properties exist.
    m_device->addSubProperty(m_gain);
    m_browser->addProperty(m_device);
    QCOMPARE(Rows(tree).size(), 4);
    QCOMPARE(m_texts->addProperty(QVariant::Int, QStringLiteral("n")), nullptr);
}

void TestPropertyBrowser::valuesFollowTheManagers()
{
    m_texts->setValue(m_gain, QStringLiteral("12"));
    m_choices->setValue(m_led, 0);
    m_choices->setValue(m_led, 7); // no such choice: ignored
    QCOMPARE(m_browser->itemFor(m_gain)->text(1), QStringLiteral("12"));
    QCOMPARE(m_browser->itemFor(m_led)->text(1), QStringLiteral("P8_1"));
    QCOMPARE(m_choices->value(m_led), 0);
    QCOMPARE(m_gain->valueText(), QStringLiteral("12"));
    QCOMPARE(m_texts->value(m_gain).toString(), QStringLiteral("12"));
}

void TestPropertyBrowser::clearingAManagerEmptiesItsGroups()
{
    QtProperty *second = m_texts->addProperty(QVariant::String, QStringLiteral("offset"));
    m_device->addSubProperty(second);
    QCOMPARE(m_device->subProperties().size(), 2);
    // Clearing the manager also takes its properties out of the group that lists them. m_gain and
    // second are not used after this line, as their manager no longer has them.
    m_texts->clear();
    QVERIFY(m_device->subProperties().isEmpty());
    QVERIFY(m_texts->properties().isEmpty());
    QCOMPARE(Rows(m_browser->treeWidget()),
             QStringList({QStringLiteral("Device Settings="), QStringLiteral("GPIO Settings="),
                          QStringLiteral(" pins/led=P9_14")}));
    // A group that goes takes its row with it; its members stay.
    m_groups->clear();
    QVERIFY(Rows(m_browser->treeWidget()).isEmpty());
    // m_led outlives its group, because it belongs to m_choices and was merely listed by the
    // group.
    QCOMPARE(m_choices->properties().size(), 1);
}

void TestPropertyBrowser::editsInPlace_data()
{
    QTest::addColumn<bool>("choice");
    QTest::newRow("text") << false;
    QTest::newRow("choice") << true;
}

void TestPropertyBrowser::editsInPlace()
{
    QFETCH(bool, choice);
    QTreeWidget *tree = m_browser->treeWidget();
    QTreeWidgetItem *item = m_browser->itemFor(choice ? m_led : m_gain);
    tree->setCurrentItem(item, 1);
    // The open editor is a child of the tree's viewport, so it is found there by type: a line edit
    // for a text, a combo box for a choice.
    tree->editItem(item, 1);
    if (choice) {
        auto *combo = tree->viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("P9_14"));
        combo->setCurrentIndex(0);
    } else {
        auto *edit = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("3"));
        edit->setText(QStringLiteral("42"));
    }
    // Moving on commits the editor.
    tree->setCurrentItem(m_browser->itemFor(choice ? m_gain : m_led), 0);
    // The retrying compare runs events until the value arrives, so the commit need not be finished
    // when the current item changes.
    QTRY_COMPARE(choice ? m_led->valueText() : m_gain->valueText(),
                 choice ? QStringLiteral("P8_1") : QStringLiteral("42"));
    QCOMPARE(item->text(1), choice ? QStringLiteral("P8_1") : QStringLiteral("42"));
}

void TestPropertyBrowser::groupsAreNotEditable()
{
    QTreeWidget *tree = m_browser->treeWidget();
    QTreeWidgetItem *group = m_browser->itemFor(m_device);
    QVERIFY(!(group->flags() & Qt::ItemIsEditable));
    QVERIFY(m_browser->itemFor(m_gain)->flags() & Qt::ItemIsEditable);
    // Asking for an editor on a row without the editable flag must open none.
    tree->editItem(group, 1);
    QVERIFY(!tree->viewport()->findChild<QLineEdit *>());
}

void TestPropertyBrowser::manyPropertiesComeAndGo()
{
    // One by one, as a manager reports them: each step must not redo the tree.
    const int count = 50000;
    QTreeWidget *tree = m_browser->treeWidget();
    QList<QtProperty *> added;
    // Going over all rows at each insertion would touch about 50000 * 50000 / 2 = 1.25 billion of
    // them. No time is measured, so such a cost would show as a very slow test.
    for (int i = 0; i < count; ++i) {
        QtProperty *p = m_texts->addProperty(QVariant::String, QStringLiteral("k%1").arg(i));
        m_texts->setValue(p, QString::number(i));
        m_device->addSubProperty(p);
        added << p;
    }
    QTreeWidgetItem *group = m_browser->itemFor(m_device);
    // The fixture's gain is child 0, so added.at(i) is child i + 1, and child(count) is the last
    // one, k49999.
    QCOMPARE(group->childCount(), count + 1);
    QVERIFY(group->isExpanded());
    QCOMPARE(group->child(count)->text(0), QStringLiteral("k49999"));
    for (int i = 0; i < count; ++i)
        m_texts->setValue(added.at(i), QStringLiteral("v%1").arg(i));
    QCOMPARE(group->child(count)->text(1), QStringLiteral("v49999"));
    QCOMPARE(m_browser->itemFor(added.at(123))->text(1), QStringLiteral("v123"));
    QCOMPARE(m_browser->propertyAt(group->child(1)), added.first());

    // The same property in a second place, then out of the first.
    m_gpio->addSubProperty(added.last());
    QCOMPARE(m_browser->itemFor(m_gpio)->childCount(), 2);
    m_device->removeSubProperty(added.last());
    QCOMPARE(group->childCount(), count);
    // With the first place gone, itemFor must give the row that remains, not the one just removed.
    QCOMPARE(m_browser->itemFor(added.last())->parent(), m_browser->itemFor(m_gpio));

    m_texts->clear();
    QCOMPARE(Rows(tree), QStringList({QStringLiteral("Device Settings="),
                                      QStringLiteral("GPIO Settings="),
                                      QStringLiteral(" pins/led=P9_14")}));
}

void TestPropertyBrowser::longValuesShownShortKeptWhole()
{
    const QString value = QString(100000, QLatin1Char('w')) + QStringLiteral("end");
    m_texts->setValue(m_gain, value);
    QTreeWidget *tree = m_browser->treeWidget();
    QTreeWidgetItem *item = m_browser->itemFor(m_gain);
    // The row shows the start, the property keeps all of it.
    QVERIFY(item->text(1).size() < 2000);
    // chopped(1) drops the row's last character, which need not come from the value. The rest must
    // be its beginning.
    QVERIFY(value.startsWith(item->text(1).chopped(1)));
    QCOMPARE(m_gain->valueText(), value);

    // Opened and left unchanged, the editor gives it back whole.
    tree->setCurrentItem(item, 1);
    tree->editItem(item, 1);
    auto *edit = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(edit);
    // A QLineEdit takes 32767 characters unless its limit is raised, so these 100003 need a higher
    // one. An editor filled from the shortened row would commit a truncated value.
    QCOMPARE(edit->text(), value);
    tree->setCurrentItem(m_browser->itemFor(m_led), 0);
    // Waits until the editor has closed, so that the value is checked after any commit.
    QTRY_VERIFY(!tree->viewport()->findChild<QLineEdit *>());
    QCOMPARE(m_gain->valueText(), value);
    // A short value shows as it is again.
    m_texts->setValue(m_gain, QStringLiteral("4"));
    QCOMPARE(item->text(1), QStringLiteral("4"));
}

void TestPropertyBrowser::goesWithAnEditorOpen()
{
    // The window closes while the operator is typing a value.
    QTreeWidget *tree = m_browser->treeWidget();
    QTreeWidgetItem *item = m_browser->itemFor(m_gain);
    tree->setCurrentItem(item, 1);
    tree->editItem(item, 1);
    auto *edit = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(edit);
    // Qt's item delegates commit an editor that loses the focus. With the focus on it, destroying
    // the window puts that path to the test too.
    edit->setFocus();
    edit->setText(QStringLiteral("17"));
    // m_gain can still be read afterwards, because its manager m_texts lives on.
    m_browser.reset();
    // What was not committed is dropped; the properties stay as they were.
    QCOMPARE(m_gain->valueText(), QStringLiteral("3"));
    QCOMPARE(m_device->subProperties(), QList<QtProperty *>({m_gain}));
}

#include "tst_propertybrowser.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestPropertyBrowser)
