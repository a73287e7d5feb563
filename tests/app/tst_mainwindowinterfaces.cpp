// The small interfaces the main window hands to other parts: key clicks,
// device keys, material colours and measurement modifiers.
#include "tests/app/mainwindowfixture.h"

#include <QtTest>
#include <climits>

namespace ZERAK_TEST_UNIT {

namespace {

// Keeps the codes in the order they came, so that a test can check order and repetition as well as
// arrival.
class RecordingButtonHandler : public CButtonHandler
{
public:
    void HandleButton(int keyCode) override { codes.append(keyCode); }
    QList<int> codes;
};

// A file that cannot be opened reads as empty, so a missing and an empty file compare equal.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Apart from the set-up, the tests reach the window through references to its interfaces, the way
// other parts of the program use it.
class TestMainWindowInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void beepChangesNothing_data();
    void beepChangesNothing();
    void keysReachOnlyARegisteredHandler();
    void materialColor_data();
    void materialColor();
    void modifierFactorIsOne_data();
    void modifierFactorIsOne();
    void noModifiers();
};

void TestMainWindowInterfaces::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// Besides usual lengths the rows take both edges, a negative one and INT_MAX: whatever the value,
// nothing may happen.
void TestMainWindowInterfaces::beepChangesNothing_data()
{
    QTest::addColumn<int>("duration");
    QTest::newRow("configured length") << 0;
    QTest::newRow("50 ms") << 50;
    QTest::newRow("negative") << -1;
    QTest::newRow("largest") << INT_MAX;
}

void TestMainWindowInterfaces::beepChangesNothing()
{
    QFETCH(int, duration);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Sounds on, so that a beep would have somewhere to go.
    w.Conf().SetValue(QStringLiteral("play_win_sound"), 1, true);
    const QString confPath = QDir(f.DataDir()).filePath(QStringLiteral("conf.xml"));
    // Noted after the setting above was made, so that only a change caused by the beep would show.
    // The values below are noted for the same reason.
    const QByteArray conf = FileBytes(confPath);
    const QRect geometry = w.geometry();
    const QString title = w.windowTitle();
    const QByteArray state = w.saveState(0);
    // A beep put off to a timer, or one that waits in a sleep, would show here even if no sound
    // had been played yet.
    const int pending = f.timers.Pending();
    const std::vector<int> sleeps = f.timers.sleeps;
    const int sounds = f.sounds.Created().size();

    CBeeper &beeper = w;
    beeper.Beep(duration);

    QCOMPARE(f.sounds.Beeps(), 0);
    QVERIFY(f.sounds.Played().isEmpty());
    QCOMPARE(f.sounds.Created().size(), sounds);
    QVERIFY(f.ui.questions.isEmpty());
    QCOMPARE(w.Mode(), 0);
    QCOMPARE(w.InterfaceType(), 1);
    QCOMPARE(w.geometry(), geometry);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.saveState(0), state);
    QCOMPARE(f.timers.Pending(), pending);
    QCOMPARE(f.timers.sleeps, sleeps);
    QCOMPARE(FileBytes(confPath), conf);
}

void TestMainWindowInterfaces::keysReachOnlyARegisteredHandler()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CButtonProvider &provider = w;
    QVERIFY(!provider.HasButtonHandler());
    // Single-bit codes sent with no handler set: they must neither fail nor be kept for a handler
    // that comes later, as the exact list further down shows.
    for (int code : {1, 2, 4, 8, 16, 32})
        provider.ForwardButton(code); // dropped
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.sounds.Played().isEmpty());
    QCOMPARE(w.Mode(), 0);

    RecordingButtonHandler first;
    provider.SetButtonHandler(&first);
    QVERIFY(provider.HasButtonHandler());
    provider.ForwardButton(16);
    provider.ForwardButton(1);
    provider.ForwardButton(0);
    // Passed on unchanged and in order, with 0 treated as a code like the others.
    QCOMPARE(first.codes, QList<int>({16, 1, 0}));

    // Setting a handler replaces the one before: 32 reaches only second, and first keeps its three
    // codes.
    RecordingButtonHandler second;
    provider.SetButtonHandler(&second);
    provider.ForwardButton(32);
    QCOMPARE(first.codes, QList<int>({16, 1, 0}));
    QCOMPARE(second.codes, QList<int>{32});

    // Null takes the handler away. Both handlers are declared after the fixture and so are
    // destroyed before it; after this call the window no longer refers to them.
    provider.SetButtonHandler(nullptr);
    QVERIFY(!provider.HasButtonHandler());
    provider.ForwardButton(8);
    QCOMPARE(second.codes, QList<int>{32});
}

// White is the answer for an id without a stored colour. Id 70 begins with the stored 7 and must
// not match it, and -3 shows that the sign is part of the key.
void TestMainWindowInterfaces::materialColor_data()
{
    QTest::addColumn<int>("materialId");
    QTest::addColumn<QColor>("expected");

    const QColor white(255, 255, 255, 255);
    QTest::newRow("stored for 7") << 7 << QColor(0, 255, 0);
    QTest::newRow("stored for -3") << -3 << QColor(0x12, 0x34, 0x56);
    QTest::newRow("nothing for 8") << 8 << white;
    QTest::newRow("nothing for 70") << 70 << white;
    QTest::newRow("nothing for 0") << 0 << white;
    QTest::newRow("nothing for -1") << -1 << white;
}

void TestMainWindowInterfaces::materialColor()
{
    QFETCH(int, materialId);
    QFETCH(QColor, expected);

    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("MaterialColor_7"), QStringLiteral("#00ff00")},
                         {QStringLiteral("MaterialColor_-3"), QStringLiteral("#123456")}}));
    MainWindow &w = f.Make();
    CMaterialColorProvider &colors = w;
    const QColor color = colors.MaterialColor(materialId);
    QVERIFY(color.isValid());
    QCOMPARE(color, expected);
    // The stored texts carry no alpha, so the colour must come out opaque.
    QCOMPARE(color.alpha(), 255);
}

// Negative ids and the ends of the int range are included because the factor must not depend on
// either argument.
void TestMainWindowInterfaces::modifierFactorIsOne_data()
{
    QTest::addColumn<int>("materialId");
    QTest::addColumn<int>("modifierId");
    QTest::newRow("0, 0") << 0 << 0;
    QTest::newRow("7, 1") << 7 << 1;
    QTest::newRow("-100, 3") << -100 << 3;
    QTest::newRow("1, -1") << 1 << -1;
    QTest::newRow("extremes") << INT_MAX << INT_MIN;
}

void TestMainWindowInterfaces::modifierFactorIsOne()
{
    QFETCH(int, materialId);
    QFETCH(int, modifierId);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    CMeasureModifier &modifiers = w;
    QCOMPARE(modifiers.ModifierFactor(materialId, modifierId), 1.0);
}

void TestMainWindowInterfaces::noModifiers()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CMeasureModifier &modifiers = w;
    // Fits the constant factor of 1.0 above: the window offers no modifiers to choose from.
    QVERIFY(modifiers.ModifierList().isEmpty());
}

#include "tst_mainwindowinterfaces.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowInterfaces)
