// The modifier button: the material selection it opens, and what the
// operator's answer leaves in the material records and in "conf.xml".
#include "dialogs/sortselectdlg.h"
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QPushButton>

namespace ZERAK_TEST_UNIT {

namespace {

// The network detector's table: 3, 7 and -4 may modify, 12 may not; 7 is
// the stored choice. Every material starts with a modifier hit.
const QList<int> kIds{-4, 3, 7, 12};

void FillTable(MainWindow &w)
{
    for (int id : kIds) {
        auto *m = new CMaterial;
        m->id = id;
        m->name = QStringLiteral("M") + QString::number(id);
        m->modifyable = id != 12;
        m->modifierHit = true;
        w.NetworkDetector().AddMaterial(m);
    }
    w.LoadMeasureModifiers();
}

QSettings::SettingsMap WithoutModifiers(QSettings::SettingsMap map)
{
    for (auto it = map.begin(); it != map.end();)
        it = it.key().startsWith(QLatin1String("modify/")) ? map.erase(it) : std::next(it);
    return map;
}

QSettings::SettingsMap OnlyModifiers(const QSettings::SettingsMap &map)
{
    QSettings::SettingsMap only;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key().startsWith(QLatin1String("modify/")))
            only.insert(it.key(), it.value().toString());
    }
    return only;
}

// A stored choice keeps each material's name beside its id; a file written
// before names were kept has the ids only.
QSettings::SettingsMap Modifiers(const QList<int> &ids, bool named = false)
{
    QSettings::SettingsMap map;
    for (int k = 0; k < ids.size(); ++k) {
        map.insert(QStringLiteral("modify/mod_%1").arg(k), QString::number(ids[k]));
        if (named)
            map.insert(QStringLiteral("modify/name_%1").arg(k),
                       QStringLiteral("M") + QString::number(ids[k]));
    }
    return map;
}

} // namespace

class TestMainWindowModifiers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void choose_data();
    void choose();
};

void TestMainWindowModifiers::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowModifiers::choose_data()
{
    QTest::addColumn<QList<int>>("press"); // ids whose buttons the operator presses
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<int>>("chosen"); // stored afterwards, in order

    QTest::newRow("two more, in button order") << QList<int>{-4, 3} << true << QList<int>{3, 7, -4};
    QTest::newRow("none: every modifier key goes") << QList<int>{7} << true << QList<int>();
    // 12 may not modify: its button takes no press.
    QTest::newRow("a fixed material cannot be chosen") << QList<int>{12} << true << QList<int>{7};
    QTest::newRow("cancel changes nothing") << QList<int>{7, 3} << false << QList<int>{7};
}

void TestMainWindowModifiers::choose()
{
    QFETCH(QList<int>, press);
    QFETCH(bool, confirm);
    QFETCH(QList<int>, chosen);

    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("modify/mod_0"), 7}}));
    MainWindow &w = f.Make();
    FillTable(w);
    const QSettings::SettingsMap before = MainWindowFixture::StoredConf();
    QCOMPARE(OnlyModifiers(before), Modifiers({7}));
    // A hit of the last result shows on the button.
    w.Form()->btnMdfy->setChecked(true);

    QStringList captions;
    QList<int> checked, disabled;
    QString title;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSortSelectDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        title = dlg->findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
        for (QPushButton *b : dlg->MaterialButtons()) {
            const QVariant id = b->property("matid");
            if (!id.isValid())
                continue;
            captions.append(b->text());
            if (b->isChecked())
                checked.append(id.toInt());
            if (!b->isEnabled())
                disabled.append(id.toInt());
            if (press.contains(id.toInt()))
                b->click();
        }
        confirm ? d->accept() : d->reject();
        return d->result();
    });
    // Through the form's automatic connection, as the operator presses it.
    w.Form()->btnMdfy->click();

    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("dialog"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("CSortSelectDlg"));
    QCOMPARE(title, QStringLiteral("Select Polymer Type"));
    QCOMPARE(captions, (QStringList{"M3", "M7", "M12", "M-4"}));
    QCOMPARE(checked, QList<int>{7});
    QCOMPARE(disabled, QList<int>{12});
    // The button shows modifier hits, which a new choice clears; the press
    // itself toggles nothing.
    QCOMPARE(w.Form()->btnMdfy->isChecked(), !confirm);

    const QSettings::SettingsMap after = MainWindowFixture::StoredConf();
    QCOMPARE(OnlyModifiers(after), Modifiers(chosen, confirm));
    QCOMPARE(WithoutModifiers(after), WithoutModifiers(before));
    for (int id : kIds) {
        const CMaterial *m = w.NetworkDetector().MaterialById(id);
        QCOMPARE(m->modifyable, id != 12);
        QCOMPARE(m->modifierSelected, chosen.contains(id));
        // A new choice clears every hit; a cancelled one leaves them (the
        // stored choice 7 lost its hit when it was loaded).
        QCOMPARE(m->modifierHit, !confirm && id != 7);
    }
}

#include "tst_mainwindowmodifiers.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowModifiers)
