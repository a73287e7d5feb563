// The batch status dialog: its form, the duration texts, the remaining time
// of the running entry, the entry list of a real batch and its colours, and
// the three signals of its buttons.
#include "batch/batchdefinition.h"
#include "batch/batchstatusdlg.h"
#include "batch/measurementtemplate.h"
#include "core/xmlsettings.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_batchstatusdlg.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The rows' texts in list order, so one QCOMPARE checks both the wording and the order and an
// empty list gives an empty result.
QStringList Texts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The background of every entry; invalid where none was set.
QList<QColor> Backgrounds(const QListWidget *list)
{
    // An item without a background holds an empty variant, and that converts to a default QColor.
    // The result keeps one element per row this way, and an uncoloured row can be compared with
    // {}.
    QList<QColor> colours;
    for (int i = 0; i < list->count(); ++i)
        colours << list->item(i)->data(Qt::BackgroundRole).value<QColor>();
    return colours;
}

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
// Four entries without a colour.
const QList<QColor> kNone4{{}, {}, {}, {}};

// A batch file and its templates in a temporary data folder.
class CBatchFixture
{
public:
    // The folders are made before the record and the batch are pointed at them. A constructor has
    // no return value to report with, so the outcome is kept in ok, and each test checks it before
    // it writes a file.
    CBatchFixture()
    {
        templates = dir.filePath(QStringLiteral("templates"));
        batches = dir.filePath(QStringLiteral("batch"));
        ok = dir.isValid() && QDir().mkpath(templates) && QDir().mkpath(batches);
        record.FillTemplateList(templates, nullptr, {});
        batch.SetFolders(batches, templates);
    }

    // The path comes from the record, so the file lands in the folder handed to FillTemplateList.
    // Keys left out are not written at all: T1 is saved with an empty map and still has a length
    // and a duration, taken from defaults.
    bool WriteTemplate(const QString &name, const QSettings::SettingsMap &keys)
    {
        return SaveXmlSettings(keys, record.FilePath(name), nullptr);
    }
    // Writes the entries as batch "B" and starts it. The && keeps a batch whose file could not be
    // saved from being started. An empty list is allowed and gives a started batch without
    // entries.
    bool Start(const QStringList &entries)
    {
        // The keys count from 0, template_0 to template_(n-1), while the dialog numbers its rows
        // from 1. The count written here is the true one; countBeyondTheEntries writes its file by
        // hand because it needs a false one.
        QSettings::SettingsMap map{{QStringLiteral("dest_folder"), dir.path()},
                                   {QStringLiteral("template_count"), entries.size()}};
        for (int i = 0; i < entries.size(); ++i)
            map.insert(QStringLiteral("template_%1").arg(i), entries.at(i));
        return SaveXmlSettings(map, batch.FilePath(QStringLiteral("B")), nullptr)
               && batch.Start(QStringLiteral("B"), false);
    }

    // Members are built in this order and destroyed in reverse: the folder exists before the
    // constructor asks it for paths, and it is removed only after the batch and the record are
    // gone.
    QTemporaryDir dir;
    QString templates, batches;
    CMeasurementTemplate record;
    CBatchDefinition batch;
    bool ok = false;
};

} // namespace

// QtTest runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. Each test builds its own dialog, so no colour, signal count or paused
// state passes from one to the next.
class TestBatchStatusDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, and so before the first dialog is built and its icons are
    // checked.
    void initTestCase() { InitZerakResources(); }

    void form();
    void formatDuration_data();
    void formatDuration();
    void activeEta_data();
    void activeEta();
    void runOfABatch();
    void heldForAMissingTemplate_data();
    void heldForAMissingTemplate();
    void emptyBatch();
    void buttons();
    void keptOpenWhileRunning();
    void pausedShown();
    void frameAndCancelButton();
    void countBeyondTheEntries();
};

void TestBatchStatusDlg::form()
{
    CBatchStatusDlg dlg;
    Ui::CBatchStatusDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CBatchStatusDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("BatchStatus"));
    QCOMPARE(dlg.size(), QSize(277, 348));
    QCOMPARE(dlg.font().pointSize(), 11);
    QVERIFY(dlg.font().bold());
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.layout(), f->verticalLayout);
    QCOMPARE(f->verticalLayout->itemAt(0)->widget(), f->listTemplates);
    QCOMPARE(f->verticalLayout->itemAt(1)->layout(), f->horizontalLayout);
    QCOMPARE(f->verticalLayout->itemAt(2)->widget(), f->frameTime);
    QCOMPARE(f->verticalLayout->itemAt(3)->widget(), f->btnCancel);
    QCOMPARE(f->frameTime->frameShape(), QFrame::StyledPanel);
    QCOMPARE(f->frameTime->frameShadow(), QFrame::Raised);
    QVERIFY(f->listTemplates->font().bold());

    // These three carry an icon and no text, so a missing image would leave a blank button; the
    // icon check is what notices that.
    for (QPushButton *b : {f->btnStop, f->btnPause, f->btnNext}) {
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->minimumSize(), QSize(35, 35));
    }
    QCOMPARE(f->horizontalLayout->indexOf(f->btnStop), 0);
    QCOMPARE(f->horizontalLayout->indexOf(f->btnNext), 2);
    QCOMPARE(f->btnCancel->text(), QStringLiteral("Cancel Area-Check"));

    // Rows 0, 2 and 3 of the time frame; row 1 stays empty.
    const struct
    {
        QLabel *label, *field;
        int row;
        const char *caption, *text;
    } rows[] = {{f->label, f->lblCurTemplate, 0, "Current Template:", ""},
                {f->label_3, f->lblETAActive, 2, "ETA active Measurement:", "00:00"},
                {f->label_5, f->lblTimeETA, 3, "ETA:", "00:00"}};
    for (const auto &r : rows) {
        QCOMPARE(r.label->text(), QString::fromLatin1(r.caption));
        QCOMPARE(r.field->text(), QString::fromLatin1(r.text));
        QCOMPARE(f->formLayout->itemAt(r.row, QFormLayout::LabelRole)->widget(), r.label);
        QCOMPARE(f->formLayout->itemAt(r.row, QFormLayout::FieldRole)->widget(), r.field);
        QVERIFY(r.field->font().bold());
        QCOMPARE(r.field->styleSheet(), QStringLiteral("color: rgb(0, 0, 255);"));
        QCOMPARE(r.field->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    }
    // itemAt gives null for a cell without an item. The captions are looked up by row number
    // above, so closing this gap in the form would shift the rows that follow it.
    QVERIFY(!f->formLayout->itemAt(1, QFormLayout::LabelRole));

    // The sample entries, replaced by Init.
    QCOMPARE(Texts(f->listTemplates), (QStringList{QStringLiteral("1. Default"), QStringLiteral("2. Default"),
                                                   QStringLiteral("3. QTL"), QStringLiteral("4. QBL"),
                                                   QStringLiteral("5. QBL")}));
    // The fourth sample only has to have some colour and the fifth none; the exact shade matters
    // for the first three alone.
    const QList<QColor> colours = Backgrounds(f->listTemplates);
    QCOMPARE(colours.mid(0, 3), (QList<QColor>{kGreen, kGreen, kGreen}));
    QVERIFY(colours.at(3).isValid());
    QVERIFY(!colours.at(4).isValid());
}

void TestBatchStatusDlg::formatDuration_data()
{
    // The seconds are cut to whole ones and split into minutes and a rest. A rest of up to 30
    // gives "aprox." with the minutes, a larger one "<" with the next minute: 150 is 2 min and 30
    // s, so "aprox. 2min", while 151 becomes "< 3min". No full minute at all reads "< 1min".
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "< 1min";
    QTest::newRow("59") << 59.0 << "< 1min";
    QTest::newRow("59.99") << 59.99 << "< 1min";
    QTest::newRow("60") << 60.0 << "aprox. 1min";
    QTest::newRow("90") << 90.0 << "aprox. 1min";
    QTest::newRow("91") << 91.0 << "< 2min";
    QTest::newRow("150") << 150.0 << "aprox. 2min";
    QTest::newRow("151") << 151.0 << "< 3min";
    // Division towards zero keeps the rule for negative values: -90 is -1 min with a rest of -30,
    // and -20 has no full minute.
    QTest::newRow("-90") << -90.0 << "aprox. -1min";
    QTest::newRow("-20") << -20.0 << "< 1min";
    QTest::newRow("90.9 truncated") << 90.9 << "aprox. 1min";
    // C++ leaves the conversion of NaN to an integer undefined, so this row pins a fixed text for
    // it.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "< 1min";
}

void TestBatchStatusDlg::formatDuration()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(CBatchStatusDlg::FormatDuration(seconds), text);
}

void TestBatchStatusDlg::activeEta_data()
{
    // One position unit is 0.0375 mm, as 6666 units for 249.98 mm show. The result is the duration
    // times the way left to endX, divided by the way from startX to endX.
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("startX");
    QTest::addColumn<int>("endX");
    QTest::addColumn<QString>("text");
    // 495 of 489 mm ahead: 1012 s.
    QTest::newRow("at the start") << 1000.0 << 0 << 6 << 495 << "< 17min";
    // 6666 units are 249.98 mm: 245.02 mm ahead, 501 s.
    QTest::newRow("half way") << 1000.0 << 6666 << 6 << 495 << "aprox. 8min";
    // A duration of -1 cannot show up as a negative time: 245.02/489 of it is about -0.5 s, which
    // is cut to 0 minutes.
    QTest::newRow("no duration") << -1.0 << 6666 << 6 << 495 << "< 1min";
    // 1000 mm reached, 505 mm beyond the end: -1032 s.
    QTest::newRow("past the end") << 1000.0 << 26666 << 6 << 495 << "aprox. -17min";
    // A single column has no fraction: the whole duration.
    QTest::newRow("start is end") << 150.0 << 6666 << 100 << 100 << "aprox. 2min";
}

void TestBatchStatusDlg::activeEta()
{
    QFETCH(double, duration);
    QFETCH(int, position);
    QFETCH(int, startX);
    QFETCH(int, endX);
    QFETCH(QString, text);
    // The comparison goes through the text, so small rounding differences in the seconds do not
    // matter while the minute shown stays the same.
    QCOMPARE(CBatchStatusDlg::FormatDuration(CBatchStatusDlg::ActiveEta(duration, position, startX, endX)),
             text);
}

void TestBatchStatusDlg::runOfABatch()
{
    // Follows one batch in the order of a real run: Init, then for each entry SetCurrentTemplate,
    // loading the record and position updates, then MarkTemplateDone. The later checks build on
    // the colours and labels the earlier steps left behind.
    CBatchFixture fx;
    QVERIFY(fx.ok);
    // T1 takes 968.4415 s, T2 (start equals end) 37.176 s; "Gone" has no file.
    QVERIFY(fx.WriteTemplate(QStringLiteral("T1"), {}));
    // With start equal to end in both directions the template covers a single point, which is the
    // case where the remaining way cannot be divided by the length.
    QVERIFY(fx.WriteTemplate(QStringLiteral("T2"), {{QStringLiteral("start_position_x"), 100},
                                                    {QStringLiteral("end_position_x"), 100},
                                                    {QStringLiteral("start_position_y"), 50},
                                                    {QStringLiteral("end_position_y"), 50}}));
    QVERIFY(fx.Start({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("Gone"), QStringLiteral("T1")}));

    CBatchStatusDlg dlg;
    const Ui::CBatchStatusDlg *f = dlg.Form();
    // Before any entry runs, positions change nothing.
    dlg.UpdateActiveEta(0);
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("00:00"));

    dlg.Init(&fx.batch, &fx.record);
    QCOMPARE(Texts(f->listTemplates), (QStringList{QStringLiteral("1. T1"), QStringLiteral("2. T2"),
                                                   QStringLiteral("3. Gone"), QStringLiteral("4. T1")}));
    // The total counts T1 twice, T2 once and nothing for the missing file: 2 x 968.4415 + 37.176 =
    // 1974.059 s. That is 32 min and 54 s, and a rest above 30 rounds up to "< 33min".
    QCOMPARE(Backgrounds(f->listTemplates), kNone4);
    // 1974.059 s.
    QCOMPARE(f->lblTimeETA->text(), QStringLiteral("< 33min"));
    QCOMPARE(fx.batch.TemplateDuration(1), 37.176);
    QCOMPARE(f->lblCurTemplate->text(), QString());
    QCOMPARE(dlg.CurrentTemplate(), -1);

    // Before the first entry the window marks -1 done: nothing changes.
    dlg.MarkTemplateDone(-1);
    QCOMPARE(Backgrounds(f->listTemplates), kNone4);
    // Setting the current entry colours the row and names it. The record given to Init is loaded
    // separately, as its start and end belong to the remaining time asked for next.
    dlg.SetCurrentTemplate(0);
    QVERIFY(fx.record.Load(QStringLiteral("T1")));
    QCOMPARE(f->lblCurTemplate->text(), QStringLiteral("T1"));
    QCOMPARE(Backgrounds(f->listTemplates), (QList<QColor>{kYellow, {}, {}, {}}));
    // 494 of 488 mm ahead of 968.4415 s: 980 s.
    dlg.UpdateActiveEta(0);
    // 980 s are 16 min and 20 s, a rest within the 30 s that still count as "aprox.".
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("aprox. 16min"));
    // 250 mm reached: 244 mm, 484 s.
    dlg.UpdateActiveEta(6667);
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("aprox. 8min"));

    dlg.MarkTemplateDone(0);
    dlg.SetCurrentTemplate(1);
    QVERIFY(fx.record.Load(QStringLiteral("T2")));
    QCOMPARE(Backgrounds(f->listTemplates), (QList<QColor>{kGreen, kYellow, {}, {}}));
    // T2 has no length, so the position plays no part: the whole 37 s remain, less than a minute.
    dlg.UpdateActiveEta(2666);
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("< 1min"));

    // An index beyond the list: the current entry moves, nothing is coloured
    // and no template is named; the remaining time has no duration.
    dlg.SetCurrentTemplate(9);
    // Row 1 stays yellow because moving on does not finish the entry before; only a mark for that
    // row changes its colour.
    QCOMPARE(dlg.CurrentTemplate(), 9);
    QCOMPARE(f->lblCurTemplate->text(), QString());
    QCOMPARE(Backgrounds(f->listTemplates), (QList<QColor>{kGreen, kYellow, {}, {}}));
    dlg.MarkTemplateDone(9);
    QCOMPARE(Backgrounds(f->listTemplates), (QList<QColor>{kGreen, kYellow, {}, {}}));
    dlg.UpdateActiveEta(2666);
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("< 1min"));

    // Init again rebuilds the list without colours and keeps the rest.
    dlg.SetCurrentTemplate(3);
    dlg.Init(&fx.batch, &fx.record);
    QCOMPARE(Backgrounds(f->listTemplates), kNone4);
    QCOMPARE(dlg.CurrentTemplate(), 3);
    QCOMPARE(f->lblCurTemplate->text(), QStringLiteral("T1"));
    QCOMPARE(f->lblETAActive->text(), QStringLiteral("< 1min"));
}

void TestBatchStatusDlg::heldForAMissingTemplate_data()
{
    QTest::addColumn<int>("then"); // 0: Next skips it, 1: it starts again, 2: Next ends it
    QTest::addColumn<QColor>("colour");
    QTest::newRow("skipped") << 0 << QColor(192, 192, 192);
    QTest::newRow("started again") << 1 << kYellow;
    QTest::newRow("ended") << 2 << kGreen;
}

// A job held because its template was not found is not shown as measuring:
// its own colour and words, until the next mark replaces both.
void TestBatchStatusDlg::heldForAMissingTemplate()
{
    QFETCH(int, then);
    QFETCH(QColor, colour);
    CBatchFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.WriteTemplate(QStringLiteral("T1"), {}));
    QVERIFY(fx.Start({QStringLiteral("T1"), QStringLiteral("Gone"), QStringLiteral("T1"),
                      QStringLiteral("T1")}));
    CBatchStatusDlg dlg;
    const Ui::CBatchStatusDlg *f = dlg.Form();
    dlg.Init(&fx.batch, &fx.record);
    // The usual order before a hold: the entry before is done, this one becomes current, and only
    // then is it marked missing, replacing the yellow and the plain name it has just been given.
    dlg.MarkTemplateDone(0);
    dlg.SetCurrentTemplate(1);
    dlg.MarkTemplateMissing(1);
    const QColor held = Backgrounds(f->listTemplates).at(1);
    QVERIFY(held.isValid());
    // No fixed colour is demanded for a held row, only one that differs from measuring, from done
    // and from the colour that follows it, so that each change can be seen.
    for (const QColor &other : {kYellow, kGreen, colour})
        QVERIFY2(held != other, qPrintable(held.name()));
    QCOMPARE(Texts(f->listTemplates).at(1), QStringLiteral("2. Gone - held: template not found"));
    QCOMPARE(f->lblCurTemplate->text(), QStringLiteral("Gone (held: template not found)"));
    QCOMPARE(Texts(f->listTemplates).at(0), QStringLiteral("1. T1"));

    if (then == 0)
        dlg.MarkTemplateSkipped(1);
    else if (then == 1)
        dlg.SetCurrentTemplate(1);
    else
        dlg.MarkTemplateDone(1);
    // Whichever mark comes next must take away the added words as well as the colour, and the rows
    // around it stay untouched.
    QCOMPARE(Backgrounds(f->listTemplates), (QList<QColor>{kGreen, colour, {}, {}}));
    QCOMPARE(Texts(f->listTemplates),
             (QStringList{QStringLiteral("1. T1"), QStringLiteral("2. Gone"), QStringLiteral("3. T1"),
                          QStringLiteral("4. T1")}));
}

void TestBatchStatusDlg::emptyBatch()
{
    CBatchFixture fx;
    QVERIFY(fx.ok);
    // A batch without entries starts all the same, and its total of 0 s takes the shortest text
    // instead of an empty label.
    QVERIFY(fx.Start({}));
    CBatchStatusDlg dlg;
    dlg.Init(&fx.batch, &fx.record);
    QCOMPARE(dlg.Form()->listTemplates->count(), 0);
    QCOMPARE(dlg.Form()->lblTimeETA->text(), QStringLiteral("< 1min"));
}

void TestBatchStatusDlg::buttons()
{
    CBatchStatusDlg dlg;
    QSignalSpy cancel(&dlg, &CBatchStatusDlg::CancelBatchStatus);
    QSignalSpy next(&dlg, &CBatchStatusDlg::PlayNext);
    QSignalSpy pause(&dlg, &CBatchStatusDlg::Pause);
    // The order is cancel, next, pause. Comparing all three after each click also proves that a
    // button sends no second signal; the stop and the cancel button share the first one.
    const auto counts = [&] { return QList<int>{cancel.count(), next.count(), pause.count()}; };
    dlg.Form()->btnStop->click();
    QCOMPARE(counts(), (QList<int>{1, 0, 0}));
    dlg.Form()->btnCancel->click();
    QCOMPARE(counts(), (QList<int>{2, 0, 0}));
    dlg.Form()->btnNext->click();
    QCOMPARE(counts(), (QList<int>{2, 1, 0}));
    dlg.Form()->btnPause->click();
    QCOMPARE(counts(), (QList<int>{2, 1, 1}));
    // The signal carries no arguments, so the list the spy recorded for it is empty.
    QVERIFY(cancel.at(0).isEmpty());
}

// Kept open, Escape and the close button leave it on show and ask the
// window; otherwise they put it away as any dialog.
void TestBatchStatusDlg::keptOpenWhileRunning()
{
    CBatchStatusDlg dlg;
    QSignalSpy asked(&dlg, &CBatchStatusDlg::CloseAsked);
    QSignalSpy cancel(&dlg, &CBatchStatusDlg::CancelBatchStatus);
    dlg.SetKeepOpen(true);
    dlg.show();
    // Escape and close() reach a dialog by different ways, a key press and a close event, so both
    // are tried. close() returns false when the event was refused. Each attempt asks once, which
    // makes 2, and neither cancels the batch.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.close());
    QVERIFY(dlg.isVisible());
    QCOMPARE(asked.count(), 2);
    QCOMPARE(cancel.count(), 0);

    dlg.SetKeepOpen(false);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    dlg.show();
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    // Still 2: once the dialog may close, it goes without asking.
    QCOMPARE(asked.count(), 2);
}

// Paused, the pause button stays down with the start icon; a press only
// reports the wish, the window decides.
void TestBatchStatusDlg::pausedShown()
{
    CBatchStatusDlg dlg;
    QPushButton *pause = dlg.Form()->btnPause;
    QSignalSpy pressed(&dlg, &CBatchStatusDlg::Pause);
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    const auto icon = [](const QIcon &i) { return i.pixmap(32, 32).toImage(); };
    const QImage playIcon = icon(QIcon(QStringLiteral(":/img/play")));
    const QImage pauseIcon = icon(QIcon(QStringLiteral(":/img/pause")));
    // Guards the checks below: with an image missing, or both alike, they would pass without
    // proving anything.
    QVERIFY(!playIcon.isNull());
    QVERIFY(playIcon != pauseIcon);
    QVERIFY(!dlg.IsPaused());
    QVERIFY(!pause->isChecked());
    QCOMPARE(icon(pause->icon()), pauseIcon);

    // A click on a checkable button turns it over by itself, so the dialog has to put the state
    // back and still send the signal. The click after SetPaused(true) checks the same in the other
    // direction.
    pause->click();
    QCOMPARE(pressed.count(), 1);
    QVERIFY(!pause->isChecked()); // not paused until the window says so

    dlg.SetPaused(true);
    QVERIFY(dlg.IsPaused());
    QVERIFY(pause->isChecked());
    QCOMPARE(icon(pause->icon()), playIcon);
    pause->click();
    QCOMPARE(pressed.count(), 2);
    QVERIFY(pause->isChecked());

    dlg.SetPaused(false);
    QVERIFY(!pause->isChecked());
    QCOMPARE(icon(pause->icon()), pauseIcon);
}

void TestBatchStatusDlg::frameAndCancelButton()
{
    CBatchStatusDlg dlg;
    // isVisible is false for every child of a hidden window, so without this the visibility checks
    // could not tell a shown part from a hidden one.
    dlg.show();
    const Ui::CBatchStatusDlg *f = dlg.Form();
    // Area check: no times, the cancel button with its form text.
    dlg.ShowTimeFrame(false);
    // An empty text leaves the caption as it is: here the one from the form, and further down
    // "Stop", which was set in between.
    dlg.ShowCancelButton(true, QString());
    QVERIFY(!f->frameTime->isVisible());
    QVERIFY(f->btnCancel->isVisible());
    QCOMPARE(f->btnCancel->text(), QStringLiteral("Cancel Area-Check"));
    dlg.ShowCancelButton(true, QStringLiteral("Stop"));
    QCOMPARE(f->btnCancel->text(), QStringLiteral("Stop"));
    // End of the batch.
    dlg.ShowTimeFrame(true);
    dlg.ShowCancelButton(false, QString());
    QVERIFY(f->frameTime->isVisible());
    QVERIFY(!f->btnCancel->isVisible());
    QCOMPARE(f->btnCancel->text(), QStringLiteral("Stop"));
}

// A batch file claiming far more entries than it holds lists those it holds.
void TestBatchStatusDlg::countBeyondTheEntries()
{
    CBatchFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.WriteTemplate(QStringLiteral("T1"), {}));
    // The file is written by hand because Start stores the true count. 2147483647 is the largest
    // 32-bit signed number, so a list built up to the count claimed would not finish in any useful
    // time; it has to end at the first entry that is not there.
    QVERIFY(SaveXmlSettings({{QStringLiteral("dest_folder"), fx.dir.path()},
                             {QStringLiteral("template_count"), QStringLiteral("2147483647")},
                             {QStringLiteral("template_0"), QStringLiteral("T1")},
                             {QStringLiteral("template_1"), QStringLiteral("T1")}},
                            fx.batch.FilePath(QStringLiteral("Huge")), nullptr));
    QVERIFY(fx.batch.Start(QStringLiteral("Huge"), false));
    CBatchStatusDlg dlg;
    dlg.Init(&fx.batch, &fx.record);
    QCOMPARE(Texts(dlg.Form()->listTemplates),
             (QStringList{QStringLiteral("1. T1"), QStringLiteral("2. T1")}));
    // Twice T1's 968.4415 s: 1936 s.
    QCOMPARE(dlg.Form()->lblTimeETA->text(), QStringLiteral("aprox. 32min"));
}

#include "tst_batchstatusdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestBatchStatusDlg)
