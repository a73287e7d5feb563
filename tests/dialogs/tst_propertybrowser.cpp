#include "dialogs/propertybrowser.h"
#include "tests/support/widgets/widgettest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The rows of the tree, depth-first: indent + name + "=" + value.
QStringList Rows(QTreeWidget *tree)
{
    QStringList rows;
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

private:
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
    m_browser->setFactoryForManager(m_texts.get(), new QtVariantEditorFactory(m_browser.get()));
    m_browser->setFactoryForManager(m_choices.get(), new QtEnumEditorFactory(m_browser.get()));
    m_device = m_groups->addProperty(QStringLiteral("Device Settings"));
    m_gpio = m_groups->addProperty(QStringLiteral("GPIO Settings"));
    m_browser->addProperty(m_device);
    m_browser->addProperty(m_gpio);
    m_gain = m_texts->addProperty(QVariant::String, QStringLiteral("gain"));
    m_texts->setValue(m_gain, QStringLiteral("3"));
    m_device->addSubProperty(m_gain);
    m_led = m_choices->addProperty(QStringLiteral("pins/led"));
    m_choices->setEnumNames(m_led, {QStringLiteral("P8_1"), QStringLiteral("P9_14")});
    m_choices->setValue(m_led, 1);
    m_gpio->addSubProperty(m_led);
    m_browser->resize(500, 300);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
}

void TestPropertyBrowser::cleanup()
{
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
    m_texts->clear();
    QVERIFY(m_device->subProperties().isEmpty());
    QVERIFY(m_texts->properties().isEmpty());
    QCOMPARE(Rows(m_browser->treeWidget()),
             QStringList({QStringLiteral("Device Settings="), QStringLiteral("GPIO Settings="),
                          QStringLiteral(" pins/led=P9_14")}));
    // A group that goes takes its row with it; its members stay.
    m_groups->clear();
    QVERIFY(Rows(m_browser->treeWidget()).isEmpty());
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
    tree->editItem(group, 1);
    QVERIFY(!tree->viewport()->findChild<QLineEdit *>());
}

QTEST_MAIN(TestPropertyBrowser)
#include "tst_propertybrowser.moc"
