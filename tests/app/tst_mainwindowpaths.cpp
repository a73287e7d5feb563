// Where the window keeps its settings when the user's folders are named
// outside Latin-1.
#include "tests/app/mainwindowfixture.h"

#include <QFile>

namespace ZERAK_TEST_UNIT {

class TestMainWindowPaths : public QObject
{
    Q_OBJECT

private slots:
    void settingsLandInANonLatin1Folder();
};

void TestMainWindowPaths::settingsLandInANonLatin1Folder()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString config = base.path() + QStringLiteral("/Данные-数据");
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    {
        MainWindowFixture fixture;
        fixture.Make();
        QCOMPARE(MainWindow::DataFolder(), config + QStringLiteral("/Zerak"));
        QVERIFY(QFile::exists(config + QStringLiteral("/Zerak/conf.xml")));
        QVERIFY(QFile::exists(config + QStringLiteral("/Zerak/conf.xml.md5")));
    }
    qputenv("XDG_CONFIG_HOME", previous);
    // Nothing went to a folder with the name squeezed into 8 bits.
    const QStringList entries = QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(entries, QStringList{QStringLiteral("Данные-数据")});
}

#include "tst_mainwindowpaths.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowPaths)
