// "Text Size" and "Line Width" on a new installation: the factory
// "init_wqm.xml" gives both buttons steps, and each press goes one step on,
// wrapping at the end of the list.
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestMainWindowFactorySteps : public QObject
{
    Q_OBJECT

private slots:
    void buttonsStepAndWrap_data();
    void buttonsStepAndWrap();
};

void TestMainWindowFactorySteps::buttonsStepAndWrap_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::newRow("text size") << "actionChange_TextSize"
                               << "text_size_factors"
                               << "last_text_factor";
    QTest::newRow("line width") << "actionChange_Line_Width"
                                << "line_size_factors"
                                << "last_line_width";
}

void TestMainWindowFactorySteps::buttonsStepAndWrap()
{
    QFETCH(QString, action);
    QFETCH(QString, list);
    QFETCH(QString, key);
    MainWindowFixture f; // the factory files as the build writes them
    QSettings::SettingsMap init;
    QVERIFY(LoadXmlSettings(init, QDir(f.AppDir()).filePath(QStringLiteral("init_wqm.xml"))));
    QList<double> steps;
    for (int i = 0;; ++i) {
        const QString text = SettingsValue(init, list + QStringLiteral("/v_%1").arg(i)).toString();
        if (text.isEmpty())
            break;
        bool number = false;
        steps << text.toDouble(&number);
        QVERIFY2(number, qPrintable(text));
    }
    QVERIFY2(steps.size() >= 2, qPrintable(list + QStringLiteral(" gives no choice")));

    MainWindow &w = f.Make();
    const bool text = list.startsWith(QLatin1String("text"));
    QSpectrumWidget *view = w.SpectrumView();
    const auto shown = [view, text] {
        return double(text ? view->textScale : view->highlightWidthFactor);
    };
    // A new installation starts on a step, so the operator can come back
    // to it.
    const double start = shown();
    QVERIFY2(steps.contains(start), qPrintable(QString::number(start)));
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i) > steps.at(i - 1)); // small to large
    // The button takes no line width below 1; a text factor of 0 hides.
    QVERIFY(text ? steps.first() > 0 : steps.first() >= 1);

    QAction *button = w.findChild<QAction *>(action);
    QVERIFY(button);
    QList<double> visited;
    for (int press = 0; press < steps.size(); ++press) {
        button->trigger();
        visited << shown();
        QCOMPARE(MainWindowFixture::Stored(key).toDouble(), visited.last());
    }
    // Every step once, in order from the start, the last back at the start.
    const int from = steps.indexOf(start);
    for (int i = 0; i < steps.size(); ++i)
        QCOMPARE(visited.at(i), steps.at((from + 1 + i) % steps.size()));
}

#include "tst_mainwindowfactorysteps.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowFactorySteps)
