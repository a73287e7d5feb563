/*
 * Checks that a flat map of settings survives being written as nested XML and read back, including
 * odd keys, odd characters, damaged documents and failed writes. Most tests go through
 * RoundTrip(), which saves to a file in the temporary folder made by init() and loads it again.
 * Others hand prepared XML to the reader in a QBuffer, or let the writer run into a device or file
 * that takes too few bytes. A load gives back text only, so typed maps are compared through
 * AsText() or converted on reading.
 */
#include "core/xmlsettings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;

namespace {

// Writes and reads back through a real file, as the application does.
Map RoundTrip(const Map &map, const QString &dir, QByteArray *written = nullptr)
{
    // Each call in the same folder replaces this file. A test that counts the files of its folder
    // has to do so before calling RoundTrip().
    const QString path = dir + QStringLiteral("/rt.xml");
    QString error;
    if (!SaveXmlSettings(map, path, &error))
        qWarning("save failed: %s", qPrintable(error));
    if (written)
        *written = testutil::ReadFile(path);
    Map back;
    // A load must replace the map, not add to it. If this entry survived, the comparison in the
    // calling test would fail.
    back.insert(QStringLiteral("stale"), QStringLiteral("must go"));
    if (!LoadXmlSettings(back, path))
        back.clear();
    return back;
}

// Every value as text, the form a load gives back.
Map AsText(const Map &map)
{
    Map out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// Accepts only so many bytes, then refuses, like a full disk.
class CShortDevice : public QIODevice
{
public:
    explicit CShortDevice(qint64 room)
        : m_room(room)
    {}
    // Public, so that a test can read back what was accepted.
    QByteArray data;

protected:
    // The device is for writing only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        // A block is taken whole or not at all: with 10 bytes of room left, a block of 20 is
        // refused and the room stays at 10.
        if (size > m_room)
            return -1;
        m_room -= size;
        // The cast loses nothing here, as size is at most the room, and the largest room used is
        // 1048576.
        data.append(bytes, int(size));
        return size;
    }

private:
    qint64 m_room;
};

} // namespace

class TestXmlSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void normalizeKey_data();
    void normalizeKey();
    void keyOperationsNormalize();

    void writtenFormIsExact();
    void awkwardKeyPartsRoundTrip_data();
    void awkwardKeyPartsRoundTrip();
    void awkwardPartsAreEscapedOnlyThemselves();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void everyCharacterRoundTrips();
    void valuesComeBackAsText();
    void blankValuesAreNotReadBack();

    void loadMissingFileKeepsMap();
    void loadEmptyFileGivesEmptyMap();
    void malformedDocumentKeepsEarlierEntries();
    void nestedSettingsElementOfOldFilesKeepsItsPart();
    void textSplitByCommentStaysWhole();

    void saveReportsFailure();
    void saveFailureLeavesOldFile();
    void writerReportsRefusedDevice();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestXmlSettings::init()
{
    // Also deletes the folder of the previous test or data row with its files, so every run starts
    // empty.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestXmlSettings::normalizeKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "a/b"
                           << "a/b";
    // Empty parts disappear wherever they are: at the start, in the middle and at the end.
    QTest::newRow("outer and double") << "/a//b/"
                                      << "a/b";
    QTest::newRow("trailing") << "a/b/"
                              << "a/b";
    QTest::newRow("long runs") << "///a////b///c//"
                               << "a/b/c";
    // With no part left the result is the empty key, not "/".
    QTest::newRow("only slashes") << "////"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("single") << "x"
                            << "x";
    // A part made of a blank is not empty and must stay.
    QTest::newRow("blank part kept") << "a/ /b"
                                     << "a/ /b";
}

void TestXmlSettings::normalizeKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeSettingsKey(key), expected);
}

void TestXmlSettings::keyOperationsNormalize()
{
    Map map;
    // Both spellings become "a/b", so the second call replaces the 7 by 8 and does not add an
    // entry.
    SetSettingsValue(map, QStringLiteral("/a//b/"), 7);
    SetSettingsValue(map, QStringLiteral("a/b/"), 8); // same entry
    QCOMPARE(map.keys(), QStringList{QStringLiteral("a/b")});
    QVERIFY(SettingsContain(map, QStringLiteral("//a/b")));
    QCOMPARE(SettingsValue(map, QStringLiteral("a/b"), 1).toInt(), 8);
    // The key is missing, so the default comes back.
    QCOMPARE(SettingsValue(map, QStringLiteral("a/c"), 1).toInt(), 1);
    // Memory keeps the type until a save and a load.
    QCOMPARE(SettingsValue(map, QStringLiteral("a/b")).type(), QVariant::Int);
    RemoveSetting(map, QStringLiteral("/a/b/"));
    QVERIFY(map.isEmpty());
}

void TestXmlSettings::writtenFormIsExact()
{
    Map map;
    SetSettingsValue(map, QStringLiteral("Pins/Pin-0/type"), 2);
    SetSettingsValue(map, QStringLiteral("Pins/Pin-0/x"), 10.5);
    SetSettingsValue(map, QStringLiteral("a"), QStringLiteral("A"));
    // Now "a" has a value and a child at once, so its element has to hold text and another element
    // side by side.
    SetSettingsValue(map, QStringLiteral("a/b"), QStringLiteral("B"));
    SetSettingsValue(map, QStringLiteral("b"), QStringLiteral("C"));
    QByteArray written;
    const Map back = RoundTrip(map, m_dir->path(), &written);
    // Elements follow the order of the map, where capitals sort before small letters: Pins comes
    // before a. No line break is put between the text A and <b>, since it would become part of the
    // value. The break and blanks after </b> are only layout, and the reader has to drop them so
    // that "a" comes back as "A".
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Settings>\n"
                                "    <Pins>\n"
                                "        <Pin-0>\n"
                                "            <type>2</type>\n"
                                "            <x>10.5</x>\n"
                                "        </Pin-0>\n"
                                "    </Pins>\n"
                                "    <a>A<b>B</b>\n"
                                "    </a>\n"
                                "    <b>C</b>\n"
                                "</Settings>\n";
    QCOMPARE(written, expected);
    QCOMPARE(back, AsText(map));

    // An empty map is the bare root.
    QCOMPARE(RoundTrip(Map(), m_dir->path(), &written), Map());
    QCOMPARE(written, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings/>\n"));
}

void TestXmlSettings::awkwardKeyPartsRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("blank") << "pls/grp/My Group/spc_0";
    QTest::newRow("digit first") << "01_last_model";
    QTest::newRow("digits only part") << "pls/grp/01/spc_0";
    QTest::newRow("device folder with blank") << "Dev 1_last_model";
    // The root element is also called Settings. As a key part the name must not be mistaken for
    // the root, wherever it stands.
    QTest::newRow("Settings inside") << "a/Settings/b";
    QTest::newRow("Settings first") << "Settings/b";
    QTest::newRow("Settings alone") << "Settings";
    QTest::newRow("colon") << "net-a:b/scan_speed";
    QTest::newRow("xml specials") << "g/<a&b>\"'/c";
    // The percent signs and digits are plain text and must not come back decoded.
    QTest::newRow("percent") << "g/100%/%0041";
    QTest::newRow("umlaut, plain") << "grp/Grün";
    QTest::newRow("umlaut with blank") << "grp/Grüne Gruppe";
    QTest::newRow("euro first") << QStringLiteral("grp/\u20acuro");
    QTest::newRow("outside the plane") << QString::fromUtf8("grp/a\xF0\x9F\x98\x80");
    // XML 1.0 does not allow this character, not even as a numeric reference, so the writer needs
    // an escape of its own.
    QTest::newRow("control character") << QStringLiteral("grp/a\u0001b");
    // An XML reader turns plain tabs and line breaks in an attribute into blanks, so a part kept
    // in an attribute needs them escaped.
    QTest::newRow("tab and newline") << "grp/a\tb\nc\rd";
    // Half of a surrogate pair has no valid UTF-8 form and would be lost if written as it is.
    QTest::newRow("lone surrogate") << QStringLiteral("grp/a") + QChar(0xD800);
    QTest::newRow("dot and dash first") << "grp/.x/-y";
    // This key and the empty one are not in normalized form. The test inserts straight into the
    // map, so they reach the writer unchanged.
    QTest::newRow("empty part") << "a//b";
    QTest::newRow("empty key") << "";
}

void TestXmlSettings::awkwardKeyPartsRoundTrip()
{
    QFETCH(QString, key);
    // The neighbours show that one odd part costs nothing around it.
    Map map;
    map.insert(QStringLiteral("aaa/first"), QStringLiteral("1"));
    map.insert(key, QStringLiteral("value of the odd key"));
    // The odd key gets both a value and a child, so its escaped form is tested as an end point and
    // as a step on the way.
    map.insert(key + QStringLiteral("/child"), QStringLiteral("child"));
    map.insert(QStringLiteral("pls/hitquality"), QStringLiteral("90"));
    map.insert(QStringLiteral("zzz/last"), QStringLiteral("2"));
    // All values are text already, so the maps can be compared directly, without AsText().
    QCOMPARE(RoundTrip(map, m_dir->path()), map);
}

void TestXmlSettings::awkwardPartsAreEscapedOnlyThemselves()
{
    Map map;
    // Only the part with the blank may take the form <_ name="...">. The parts around it, pls, grp
    // and spc_0, keep their plain elements.
    map.insert(QStringLiteral("pls/grp/My Group/spc_0"), QStringLiteral("PP1.SPC"));
    // A valid element name, but it equals the root's, so it is escaped as well.
    map.insert(QStringLiteral("x/Settings"), QStringLiteral("s"));
    QByteArray written;
    RoundTrip(map, m_dir->path(), &written);
    QVERIFY2(written.contains("<pls>\n        <grp>\n            <_ name=\"My Group\">\n"
                              "                <spc_0>PP1.SPC</spc_0>"),
             written.constData());
    QVERIFY2(written.contains("<x>\n        <_ name=\"Settings\">s</_>"), written.constData());
}

void TestXmlSettings::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("markup") << "<tag attr=\"v\">&amp;</tag>";
    QTest::newRow("quotes") << "it's \"quoted\"";
    // XML forbids "]]>" in plain text, so the > has to be escaped.
    QTest::newRow("cdata end") << "a]]>b";
    QTest::newRow("newlines") << "line 1\nline 2\n";
    // An XML reader turns a plain \r\n or \r into \n. Carriage returns survive only if they are
    // written as references.
    QTest::newRow("carriage returns") << "a\r\nb\rc\r";
    // Blanks around other text belong to the value, unlike a value made of blanks alone.
    QTest::newRow("leading and trailing blanks") << "  padded \t";
    QTest::newRow("percent text") << "100% of %0041";
    QTest::newRow("control characters") << QStringLiteral("a\u0001b\u001f%0041");
    QTest::newRow("non-characters") << QStringLiteral("a\uFFFEb\uFFFF");
    // A low half at the start and a high half at the end: neither has a partner, so neither can be
    // written as a character.
    QTest::newRow("lone surrogates")
        << QString(QChar(0xDC00)) + QStringLiteral("x") + QChar(0xD800);
    QTest::newRow("outside the plane") << QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    // The & itself must be escaped, or the reader would turn this text into the characters it
    // seems to name.
    QTest::newRow("entity-looking text") << "&lt; &#13; &#x0;";
}

void TestXmlSettings::valuesRoundTrip()
{
    QFETCH(QString, value);
    Map map;
    map.insert(QStringLiteral("a"), value);
    map.insert(QStringLiteral("a/child"), value); // text next to a child element
    map.insert(QStringLiteral("b"), QStringLiteral("after"));
    QCOMPARE(RoundTrip(map, m_dir->path()), map);
}

void TestXmlSettings::everyCharacterRoundTrips()
{
    // Each UTF-16 unit at the start and inside a key part and in a value.
    // Catches a part written plain that the reader would refuse, and any
    // character that the writer or reader would alter.
    Map map;
    // Starts at 1, leaving out the null character. The surrogate halves are included, each one
    // without its partner.
    for (uint c = 1; c <= 0xFFFF; ++c) {
        const QString ch = QString(QChar(ushort(c)));
        const QString hex = QString::number(c, 16);
        // The hex number keeps the keys of different characters apart. The "v" keeps the value
        // from being blank when the character is white space, since blank values are not read
        // back.
        map.insert(ch + QStringLiteral("a/") + hex, QStringLiteral("v") + ch);
        // For the letter a both inserts give the key "aa/61" and the second replaces the first.
        // The size below is therefore taken from the map, not calculated.
        map.insert(QStringLiteral("a") + ch + QStringLiteral("/") + hex,
                   QStringLiteral("v") + ch + QStringLiteral("w"));
    }
    // Characters beyond 0xFFFF, each stored as a surrogate pair: the first and the last one there
    // are, one in between, and 0xEFFFF, the last that XML allows in a name.
    for (char32_t c : {0x10000u, 0x1F600u, 0xEFFFFu, 0x10FFFFu}) {
        const QString ch = QString::fromUcs4(&c, 1);
        map.insert(ch + QStringLiteral("/x"), ch);
    }
    const Map back = RoundTrip(map, m_dir->path());
    // Catches extra entries, which the loop below would miss because it walks only over the keys
    // of the original map.
    QCOMPARE(back.size(), map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (back.value(it.key()) != it.value())
            QFAIL(
                qPrintable(QStringLiteral("lost key or value for U+") + it.key().toUtf8().toHex()));
    }
}

void TestXmlSettings::valuesComeBackAsText()
{
    Map map;
    SetSettingsValue(map, QStringLiteral("flag"), true);
    SetSettingsValue(map, QStringLiteral("ratio"), 0.1);
    SetSettingsValue(map, QStringLiteral("width"), 2.5f);
    SetSettingsValue(map, QStringLiteral("count"), -12);
    const Map back = RoundTrip(map, m_dir->path());
    // The type is lost in the file: a bool comes back as the text "true", and the conversions
    // further down get the typed value from it.
    QCOMPARE(back.value(QStringLiteral("flag")), QVariant(QStringLiteral("true")));
    QCOMPARE(back.value(QStringLiteral("ratio")), QVariant(QStringLiteral("0.1")));
    QCOMPARE(back.value(QStringLiteral("count")), QVariant(QStringLiteral("-12")));
    QCOMPARE(SettingsValue(back, QStringLiteral("flag"), false).toBool(), true);
    QCOMPARE(SettingsValue(back, QStringLiteral("width"), 0.0f).toFloat(), 2.5f);
    QCOMPARE(SettingsValue(back, QStringLiteral("count"), 0).toInt(), -12);
}

void TestXmlSettings::blankValuesAreNotReadBack()
{
    Map map;
    SetSettingsValue(map, QStringLiteral("empty"), QString());
    // White space alone looks the same as the line breaks and blanks that the writer puts between
    // elements, so the reader drops it.
    SetSettingsValue(map, QStringLiteral("blank"), QStringLiteral(" \n\t "));
    SetSettingsValue(map, QStringLiteral("kept"), QStringLiteral("x"));
    QByteArray written;
    const Map back = RoundTrip(map, m_dir->path(), &written);
    // Both spellings mean the same empty element. The key is in the file and disappears only on
    // loading.
    QVERIFY(written.contains("<empty></empty>") || written.contains("<empty/>"));
    QCOMPARE(back.keys(), QStringList{QStringLiteral("kept")});
    // To the caller a blank value is the same as a missing key: the default is returned.
    QCOMPARE(SettingsValue(back, QStringLiteral("blank"), 5).toInt(), 5);
}

void TestXmlSettings::loadMissingFileKeepsMap()
{
    Map map;
    map.insert(QStringLiteral("keep"), 1);
    QVERIFY(!LoadXmlSettings(map, m_dir->filePath(QStringLiteral("missing.xml"))));
    // A path that cannot be read as a file must leave the map alone, just like a missing one.
    QVERIFY(!LoadXmlSettings(map, m_dir->path())); // a directory
    QCOMPARE(map.value(QStringLiteral("keep")), QVariant(1));
}

void TestXmlSettings::loadEmptyFileGivesEmptyMap()
{
    const QString path = m_dir->filePath(QStringLiteral("empty.xml"));
    QVERIFY(testutil::WriteFile(path, QByteArray()));
    Map map;
    map.insert(QStringLiteral("gone"), 1);
    // Has to stand before the call that warns. The test also fails if the expected message does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, "Settings: Premature end of document.");
    // True means that the file could be opened. The old entry goes although the document has no
    // content.
    QVERIFY(LoadXmlSettings(map, path));
    QVERIFY(map.isEmpty());
}

void TestXmlSettings::malformedDocumentKeepsEarlierEntries()
{
    const QString path = m_dir->filePath(QStringLiteral("bad.xml"));
    // The blank makes <My Group> an element My with a broken attribute. Parsing stops there: "a"
    // was already read and stays, while "c" is never reached.
    QVERIFY(testutil::WriteFile(path, "<?xml version=\"1.0\"?>\n<Settings><a>1</a>"
                                      "<My Group>2</My Group><c>3</c></Settings>"));
    Map map;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: ")));
    QVERIFY(LoadXmlSettings(map, path)); // opened: true, even though damaged
    QCOMPARE(map, (Map{{QStringLiteral("a"), QStringLiteral("1")}}));

    QBuffer buffer;
    // The end tag </c> does not match the open <b>, which is an error in the middle of an element.
    buffer.setData("<Settings><a>1</a><b>2</c></Settings>");
    buffer.open(QIODevice::ReadOnly);
    // Emptied, so that the "a" checked below can come only from this read.
    map.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: ")));
    // Unlike LoadXmlSettings(), the reader itself reports a damaged document as false.
    QVERIFY(!ReadXmlSettings(buffer, map));
    QCOMPARE(map.value(QStringLiteral("a")), QVariant(QStringLiteral("1")));
}

void TestXmlSettings::nestedSettingsElementOfOldFilesKeepsItsPart()
{
    // Earlier writers put a part named "Settings" out as a plain element.
    QBuffer buffer;
    // Only the outermost Settings is the root; the inner one is a key part, giving "x/Settings/y".
    // Its end tag must lead back to x and not end the document, or "x/z" and "w" would be lost or
    // misplaced.
    buffer.setData("<Settings><x><Settings><y>1</y></Settings><z>2</z></x>"
                   "<w>3</w></Settings>");
    buffer.open(QIODevice::ReadOnly);
    Map map;
    QVERIFY(ReadXmlSettings(buffer, map));
    const Map expected{{QStringLiteral("x/Settings/y"), QStringLiteral("1")},
                       {QStringLiteral("x/z"), QStringLiteral("2")},
                       {QStringLiteral("w"), QStringLiteral("3")}};
    QCOMPARE(map, expected);
}

void TestXmlSettings::textSplitByCommentStaysWhole()
{
    QBuffer buffer;
    // The comment makes the parser deliver the text in two pieces, which must be joined instead of
    // the second replacing the first. The reference &#13; must arrive as a real carriage return.
    buffer.setData("<Settings><a>left<!-- note -->right</a><b>x&amp;y&#13;z</b></Settings>");
    buffer.open(QIODevice::ReadOnly);
    Map map;
    QVERIFY(ReadXmlSettings(buffer, map));
    QCOMPARE(map.value(QStringLiteral("a")), QVariant(QStringLiteral("leftright")));
    QCOMPARE(map.value(QStringLiteral("b")), QVariant(QStringLiteral("x&y\rz")));
}

void TestXmlSettings::saveReportsFailure()
{
    Map map;
    map.insert(QStringLiteral("a"), 1);
    QString error;
    // Missing folders are not created; the save fails and says why.
    QVERIFY(!SaveXmlSettings(map, m_dir->filePath(QStringLiteral("no/such/dir/x.xml")), &error));
    QVERIFY(!error.isEmpty());

    const QString asDir = m_dir->filePath(QStringLiteral("conf.xml"));
    // A folder now occupies the target name, so the save fails at another point than with a
    // missing path.
    QVERIFY(QDir().mkdir(asDir));
    // Cleared, so that the next check cannot pass on the message of the first failure.
    error.clear();
    QVERIFY(!SaveXmlSettings(map, asDir, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(asDir).isDir());
    SaveXmlSettings(map, asDir); // the quiet form neither crashes nor creates anything
    QVERIFY(QFileInfo(asDir).isDir());
}

void TestXmlSettings::saveFailureLeavesOldFile()
{
    // A save that runs out of room never touches the file at its final name.
    // A file-size limit stands in for the full disk.
    const QString path = m_dir->filePath(QStringLiteral("conf.xml"));
    const QByteArray old = "<?xml version=\"1.0\"?><Settings><a>1</a></Settings>";
    QVERIFY(testutil::WriteFile(path, old));
    Map map;
    // An entry takes at least 27 bytes, for example <key_0>value 0</key_0> with its indent and
    // line break. 500 of them need over 13000 bytes, far above the limit of 1024.
    for (int i = 0; i < 500; ++i)
        map.insert(QStringLiteral("key_%1").arg(i), QStringLiteral("value %1").arg(i));

    QString error;
    // Starts as true, so that only the result of the save can make the check below pass.
    bool saved = true;
    {
        // The block ends the limit before the checks and before the later saves, which need more
        // room.
        CFileSizeLimit limit(1024);
        saved = SaveXmlSettings(map, path, &error);
    }
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(testutil::ReadFile(path), old);
    // Hidden files are listed too, as a temporary file may be one. This must come before
    // RoundTrip(), which adds rt.xml to the same folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("conf.xml")}); // no stray temporary file

    QVERIFY(SaveXmlSettings(map, path, &error)); // with room again it works
    QCOMPARE(RoundTrip(map, m_dir->path()), map);
}

void TestXmlSettings::writerReportsRefusedDevice()
{
    Map map;
    for (int i = 0; i < 200; ++i)
        map.insert(QStringLiteral("key_%1").arg(i), QStringLiteral("value %1").arg(i));
    // The 200 entries need over 5000 bytes, so the device refuses a block early and the writer
    // must pass that failure on.
    CShortDevice full(100);
    full.open(QIODevice::WriteOnly);
    QVERIFY(!WriteXmlSettings(full, map));

    // 1048576 bytes, far more than the map needs. The same map now succeeds, so the failure above
    // came from the lack of room.
    CShortDevice roomy(1 << 20);
    roomy.open(QIODevice::WriteOnly);
    QVERIFY(WriteXmlSettings(roomy, map));
    // The buffer reads the device's own array and makes no copy, so roomy must outlive it.
    QBuffer in(&roomy.data);
    in.open(QIODevice::ReadOnly);
    Map back;
    QVERIFY(ReadXmlSettings(in, back));
    QCOMPARE(back, map);
}

#include "tst_xmlsettings.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestXmlSettings)
