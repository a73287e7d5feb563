// Texts of one evaluation: the info labels, the result and ranking texts,
// and the info texts of a slot button built from them.
#include "app/evaluationtext.h"
#include "core/spectrum.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// "id=text" per label written, in order.
QStringList Written(const CEvaluationText &text)
{
    // Joins id and text into one string, so a single QCOMPARE covers which labels were written,
    // their texts and their order. A label that was cleared still shows up, as "6=", which differs
    // from a label that was not written.
    QStringList out;
    for (const SLabelText &label : text.Labels())
        out << QString::number(label.id) + QLatin1Char('=') + label.text;
    return out;
}

// Result entries "id,score,name" for entries 0, 1, 2 in order.
void FillResults(CSpectrum &spectrum, const QStringList &entries)
{
    // The list position becomes the entry index. The split keeps empty fields, so "-1,0," gives
    // -1, 0 and an empty name; a text needs both commas because the fields are read by position.
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList f = entries[i].split(QLatin1Char(','));
        spectrum.SetResult(i, f[0].toInt(), f[1].toInt(), f[2]);
    }
}

} // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name with _data;
// figures() has no table and runs once. The rows share no state, since the tests build their text
// objects anew.
class TestEvaluationText : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
    void figures();
    void slotInfo_data();
    void slotInfo();
    void nameText_data();
    void nameText();
};

void TestEvaluationText::accepted_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("found"); // "-" for nothing identified
    QTest::addColumn<bool>("minPixel");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("rank");

    // Shared by the rows that identify PE among these two. Labels 2 and 3 hold one line per
    // result, with a newline after the last one too, and label 4 shows 10 for the 9 that
    // accepted() passes.
    const QStringList two{"1,91,PE", "2,23,PP"};
    const QStringList identified{"6=", "8=", "2=PE:\nPP:\n", "3=91%\n23%\n", "7=", "1=PE", "4=10"};
    QTest::newRow("identified") << two << "PE" << false << false << false << identified << "PE"
                                << "PE: 91\nPP: 23\n";
    // The touch layout leaves the labels alone and changes the result text: the score of entry 0
    // goes on a line above the found name.
    QTest::newRow("identified, touch layout")
        << two << "PE" << false << true << false << identified << "91%\nPE"
        << "PE: 91\nPP: 23\n";
    // Quiet suppresses the labels, yet the result and ranking texts are still produced.
    QTest::newRow("identified, quiet") << two << "PE" << false << false << true << QStringList()
                                       << "PE" << "PE: 91\nPP: 23\n";
    QTest::newRow("second stage names another")
        << QStringList{"1,91,PE", "7,60,PE-HD", "8,20,PE-LD"} << "PE-HD" << false << false
        << false
        << QStringList{"6=", "8=", "2=PE:\nPE-HD:\nPE-LD:\n", "3=91%\n60%\n20%\n", "7=",
                       "1=PE-HD", "4=10"}
        << "PE-HD" << "PE: 91\nPE-HD: 60\nPE-LD: 20\n";
    // An entry with id -1 drops out of labels 2 and 3 and of the ranking. The touch result still
    // takes its percentage from entry 0, hence "0%" above PP although PP scored 30.
    QTest::newRow("empty first entry") << QStringList{"-1,0,", "2,30,PP"} << "PP" << false
                                       << true << false
                                       << QStringList{"6=", "8=", "2=PP:\n", "3=30%\n", "7=",
                                                      "1=PP", "4=10"}
                                       << "0%\nPP" << "PP: 30\n";
    // With nothing identified, label 1 becomes "---" while the scores stay listed. The result text
    // is empty on the desktop and "---" in the touch layout.
    const QStringList nothing{"6=", "8=", "2=PE:\n", "3=40%\n", "7=", "1=---", "4=10"};
    QTest::newRow("uncertain") << QStringList{"1,40,PE"} << "-" << false << false << false
                               << nothing << "" << "PE: 40\n";
    QTest::newRow("uncertain, touch layout") << QStringList{"1,40,PE"} << "-" << false << true
                                             << false << nothing << "---" << "PE: 40\n";
    // The minimum pixel flag fills label 8 and turns the result into "MPxl", even though the score
    // of 91 is high.
    QTest::newRow("minimum pixel outside")
        << QStringList{"1,91,PE"} << "-" << true << false << false
        << QStringList{"6=", "8=Min-Pxl", "2=PE:\n", "3=91%\n", "7=", "1=---", "4=10"} << "MPxl"
        << "PE: 91\n";
    QTest::newRow("no results at all") << QStringList() << "-" << false << false << false
                                       << QStringList{"6=", "8=", "2=", "3=", "7=", "1=---",
                                                      "4=10"}
                                       << "" << "";
}

void TestEvaluationText::accepted()
{
    QFETCH(QStringList, results);
    QFETCH(QString, found);
    QFETCH(bool, minPixel);
    QFETCH(bool, touch);
    QFETCH(bool, quiet);
    QFETCH(QStringList, labels);
    QFETCH(QString, result);
    QFETCH(QString, rank);

    CSpectrum spectrum;
    FillResults(spectrum, results);
    CEvaluationText text(quiet, QStringLiteral("\n"));
    // A "-" in the row becomes a null pointer, the way a caller says that nothing was identified;
    // otherwise the pointer refers to the fetched local, which outlives the call.
    text.Accepted(spectrum, found == QLatin1String("-") ? nullptr : &found, minPixel, touch, 9);
    QCOMPARE(Written(text), labels);
    QCOMPARE(text.ResultText(), result);
    QCOMPARE(text.RankText(), rank);
}

void TestEvaluationText::rejected_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("result");

    // Code 1 reports "Low! " even when quiet or calibrating, unlike codes 2 and 3, whose result is
    // empty in both cases. The trailing blank is the separator given to the constructor in
    // rejected().
    const QStringList dark{"1=", "7=Low NIR-Intensity", "2=", "3=", "8="};
    QTest::newRow("1") << 1 << false << false << dark << "Low! ";
    QTest::newRow("1 quiet") << 1 << true << false << QStringList() << "Low! ";
    QTest::newRow("1 calibrating") << 1 << false << true << dark << "Low! ";
    QTest::newRow("2") << 2 << false << false << QStringList{"1=", "2=", "3=", "8="} << "- ";
    QTest::newRow("2 quiet") << 2 << true << false << QStringList() << "";
    QTest::newRow("3") << 3 << false << false
                       << QStringList{"1=", "2=", "3=", "7=Light Overflow!", "8="} << "Hi! ";
    QTest::newRow("3 quiet") << 3 << true << false << QStringList() << "";
    // Codes 2 and 3 while calibrating give the same labels as code 0: label 1 shows "---" and
    // label 7 is not written at all.
    const QStringList silent{"1=---", "2=", "3=", "8="};
    QTest::newRow("2 calibrating") << 2 << false << true << silent << "";
    QTest::newRow("3 calibrating") << 3 << false << true << silent << "";
    QTest::newRow("0: good light, no range") << 0 << false << false << silent << "";
    QTest::newRow("0 quiet") << 0 << true << false << QStringList() << "";
}

void TestEvaluationText::rejected()
{
    QFETCH(int, code);
    QFETCH(bool, quiet);
    QFETCH(bool, calibrating);
    QFETCH(QStringList, labels);
    QFETCH(QString, result);

    CEvaluationText text(quiet, QStringLiteral(" "));
    text.Rejected(code, calibrating);
    QCOMPARE(Written(text), labels);
    QCOMPARE(text.ResultText(), result);
    QCOMPARE(text.RankText(), QString());
}

void TestEvaluationText::figures()
{
    CEvaluationText text(false, QStringLiteral(" "));
    text.Figures(41, -230);
    // 100/3 comes out with six significant digits, as 33.3333. The 7 is not shown because the flag
    // is false; with true, as below, the number is appended as "[12]".
    text.Quality(100.0 / 3.0, false, 7);
    QCOMPARE(Written(text), (QStringList{"5=41%", "17=-230", "15=33.3333%"}));

    CEvaluationText spectrumMode(false, QStringLiteral(" "));
    spectrumMode.Quality(61.5, true, 12);
    // 5000000000 does not fit in 32 bits, so this fails if the value is narrowed on its way. The
    // calls are swapped here, and the labels follow the call order.
    spectrumMode.Figures(0, 5000000000LL);
    QCOMPARE(Written(spectrumMode), (QStringList{"15=61.5% [12]", "5=0%", "17=5000000000"}));

    CEvaluationText quiet(true, QStringLiteral(" "));
    quiet.Figures(41, 3);
    quiet.Quality(87, false, 0);
    QVERIFY(quiet.Labels().isEmpty());
    QVERIFY(quiet.Label(5).isNull());
}

void TestEvaluationText::slotInfo_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("rawInfo");
    QTest::addColumn<QString>("netInfo");
    QTest::addColumn<QString>("toolTip");

    // The info texts have three parts split by tabs: slot number, then name or scored result, then
    // "[10]" in the normalised view or the rounded 41 in the raw one.
    const QStringList pe{"1,91,PE"};
    const QString tip = QStringLiteral("PE: 91\nMPxl: 10  NIR: 41%");
    QTest::newRow("normalised view") << pe << false << true << "PE" << "3\tsample-2024\t[10]"
                                     << "3\t91% PE\t[10]" << tip;
    QTest::newRow("raw view") << pe << false << false << "PE" << "3\tsample-2024\t41"
                              << "3\t91% PE\t41" << tip;
    // The score is dropped when the result is exactly "Low!"; with the separator blank behind it,
    // as in the next row, the match fails and "91% " stays in front.
    QTest::newRow("exactly Low! hides the score")
        << pe << false << true << "Low!" << "3\tsample-2024\t[10]" << "3\tLow!\t[10]" << tip;
    QTest::newRow("Low! with its separator keeps it")
        << pe << false << true << "Low! " << "3\tsample-2024\t[10]" << "3\t91% Low! \t[10]"
        << tip;
    QTest::newRow("empty result") << pe << false << true << "" << "3\tsample-2024\t[10]"
                                  << "3\t91% ---\t[10]" << tip;
    // With -1 as the id of entry 0 its score of 50 is left out, and the result stands alone.
    QTest::newRow("no first entry") << QStringList{"-1,50,X", "2,30,PP"} << false << true
                                    << "PP" << "3\tsample-2024\t[10]" << "3\tPP\t[10]" << tip;
    QTest::newRow("touch layout") << pe << true << true << "91%\nPE"
                                  << "3\tsampl\ne-202\t[10]" << "3\t91% 91%\nPE\t[10]" << tip;
}

void TestEvaluationText::slotInfo()
{
    QFETCH(QStringList, results);
    QFETCH(bool, touch);
    QFETCH(bool, normalised);
    QFETCH(QString, result);
    QFETCH(QString, rawInfo);
    QFETCH(QString, netInfo);
    QFETCH(QString, toolTip);

    CSpectrum spectrum;
    spectrum.name = QStringLiteral("sample-2024");
    FillResults(spectrum, results);
    // The 9 appears as 10 in "[10]" and in the tool tip, and 41.4 is shown as 41.
    const SSlotInfo info = CSlotInfoText::Build(spectrum, QStringLiteral("3"), touch, normalised,
                                                9, 41.4, result, QStringLiteral("PE: 91\n"));
    QCOMPARE(info.rawInfo, rawInfo);
    QCOMPARE(info.netInfo, netInfo);
    QCOMPARE(info.toolTip, toolTip);
}

void TestEvaluationText::nameText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("shown");

    // Touch names break after five characters and stop at ten: "abcdefghijklm" becomes "abcde", a
    // newline and "fghij", and the rest is lost. Exactly five characters get no line break.
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("five") << "abcde" << true << "abcde";
    QTest::newRow("six") << "abcdef" << true << "abcde\nf";
    QTest::newRow("ten") << "abcdefghij" << true << "abcde\nfghij";
    QTest::newRow("longer") << "abcdefghijklm" << true << "abcde\nfghij";
    QTest::newRow("desktop keeps it") << "abcdefghijklm" << false << "abcdefghijklm";
}

void TestEvaluationText::nameText()
{
    QFETCH(QString, name);
    QFETCH(bool, touch);
    QFETCH(QString, shown);
    QCOMPARE(CSlotInfoText::NameText(name, touch), shown);
}

#include "tst_evaluationtext.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestEvaluationText)
