// Where the window's file choosers open: the remembered folder while it is
// there, else the data folder; never the file system's root or the working
// directory.
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Each value stands for one way the window comes to ask for a file or folder. A test row carries
// it as an int; startFolder() casts it back, stores the settings FileDialogStored() gives for it,
// makes the window, starts the matching command and compares the path shown with the expected
// folder plus FileDialogName(). The settings have to be stored before the window is made, and the
// scripted dialog answer has to be queued before the command runs.
enum EFileDialogSite {
    OpenMeasurement,
    ExportResults,
    SaveSpectrum,
    LoadUserSample,
    LoadSpectraDialog,
    SaveSeriesDialog,
    SaveScreenCapture,
};

// The settings each site remembers its folder (and name) in.
QVariantMap FileDialogStored(EFileDialogSite site, const QString &folder)
{
    switch (site) {
    case OpenMeasurement:
        return {{QStringLiteral("last_map_path"), folder},
                {QStringLiteral("last_map_name"), QStringLiteral("run.msr")}};
    case ExportResults:
        return {{QStringLiteral("last_export_save_path"), folder},
                {QStringLiteral("last_export_save_name"), QStringLiteral("lot")}};
    case SaveSpectrum:
    case SaveSeriesDialog:
        return {{QStringLiteral("last_spec_save_path"), folder},
                {QStringLiteral("last_spec_save_name"), QStringLiteral("X.SPC")}};
    case LoadSpectraDialog:
        return {{QStringLiteral("last_spec_load_path"), folder}};
    case LoadUserSample:
    case SaveScreenCapture:
        break;
    }
    // An empty map tells startFolder() to store nothing, so these two sites run on settings
    // without a remembered folder.
    return {};
}

// The name a site proposes after its folder, if any.
QString FileDialogName(EFileDialogSite site)
{
    switch (site) {
    case OpenMeasurement:
        return QStringLiteral("/run.msr");
    case ExportResults:
        return QStringLiteral("/lot");
    case SaveSpectrum:
        return QStringLiteral("/X.SPC");
    // The series dialog lands here although FileDialogStored() gives it "X.SPC" as well: it shows
    // a folder only, so no name is expected after it.
    default:
        return QString();
    }
}

} // namespace

class TestMainWindowFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so settings or folders left by one row cannot decide where the
    // next one starts.
    void init() { QVERIFY(MainWindowFixture::ClearDataDir()); }
    void startFolder_data();
    void startFolder();
};

void TestMainWindowFileDialogs::startFolder_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<QString>("remembered"); // "<out>": a folder that is there
    QTest::addColumn<bool>("kept");

    const struct
    {
        EFileDialogSite site;
        const char *name;
    } sites[] = {{OpenMeasurement, "open measurement"},   {ExportResults, "export results"},
                 {SaveSpectrum, "save spectrum"},         {LoadSpectraDialog, "load spectra"},
                 {SaveSeriesDialog, "save series"}};
    // Five sites with five rows each. Only the first kind of row keeps its folder; the other four
    // expect the data folder.
    for (const auto &s : sites) {
        const QByteArray name(s.name);
        QTest::newRow(name + ", remembered") << int(s.site) << "<out>" << true;
        // The subfolder "gone" is not made under the temporary folder, which stands for a folder
        // removed since.
        QTest::newRow(name + ", gone") << int(s.site) << "<out>/gone" << false;
        // The root does exist, so a check for existence alone would wrongly keep it.
        QTest::newRow(name + ", root") << int(s.site) << "/" << false;
        QTest::newRow(name + ", relative") << int(s.site) << "spectra" << false;
        QTest::newRow(name + ", first use") << int(s.site) << "" << false;
    }
    // No remembered folder; the user-sample folder is not made yet.
    QTest::newRow("load user sample") << int(LoadUserSample) << "" << false;
    // Like the user sample, this site has no stored folder and no proposed name, so the bare data
    // folder is expected.
    QTest::newRow("save screen capture") << int(SaveScreenCapture) << "" << false;
}

void TestMainWindowFileDialogs::startFolder()
{
    QFETCH(int, site);
    QFETCH(QString, remembered);
    QFETCH(bool, kept);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    remembered.replace(QStringLiteral("<out>"), out.path());
    const EFileDialogSite where = EFileDialogSite(site);

    MainWindowFixture f;
    const QVariantMap stored = FileDialogStored(where, remembered);
    if (!stored.isEmpty())
        QVERIFY(f.StoreConf(stored));
    MainWindow &w = f.Make();
    const QString data = MainWindow::DataFolder();
    // The fallback has to be a real folder, else a chooser sent there could open somewhere else.
    QVERIFY(QFileInfo(data).isDir());

    QString shown;
    // Our own dialogs: the folder they show; the choosers: the path asked.
    f.ui.dialogs.enqueue([&shown](QDialog *d) {
        if (auto *folder = d->findChild<QLineEdit *>(QStringLiteral("targetFolder"))) {
            shown = folder->text();
        } else if (auto *tree = d->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            if (auto *model = qobject_cast<QFileSystemModel *>(tree->model()))
                shown = model->filePath(tree->currentIndex());
        }
        // Rejecting ends the dialog without loading or saving; by then the folder has been read
        // into shown.
        d->reject();
        return d->result();
    });
    // The set-up is the same for each site: the first slot gets a flat spectrum of 100 and is
    // visible, so the saving commands have something to save.
    CSpectrum *slot = w.SlotList()[0];
    for (int i = 0; i < slot->PixelCount(); ++i)
        slot->raw.Set(i, 100);
    slot->visible = true;
    switch (where) {
    case OpenMeasurement:
        w.Form()->actionLoad_Measurement->trigger();
        break;
    case ExportResults:
        w.on_actionExport_Measurement_Results_triggered();
        break;
    case SaveSpectrum:
        w.SaveSlotSpectrum(slot, QString());
        break;
    case LoadUserSample:
        w.LoadSlotFromFolder(slot, QString());
        break;
    case LoadSpectraDialog:
        w.Form()->actionLoad_Specs->trigger();
        break;
    case SaveSeriesDialog:
        w.on_actionSave_Specsa_triggered();
        break;
    case SaveScreenCapture:
        w.SaveRemoteScreenCapture(QHostAddress(QHostAddress::LocalHost),
                                  QStringLiteral("/tmp/screen.png"));
        break;
    }
    // Guards first() below, which must not be called on an empty list.
    QVERIFY(!f.ui.questions.isEmpty());
    // A system chooser is recorded with the path it was asked to open; for a question of kind
    // "dialog" the queued function has filled shown already.
    const ScriptedUi::Question &q = f.ui.questions.first();
    if (q.kind != QLatin1String("dialog"))
        shown = q.text;
    const QString folder = kept ? QDir::cleanPath(remembered) : data;
    // Only the folder from our own dialogs is cleaned before the comparison. A chooser's path must
    // match exactly, so a doubled slash before the name would fail.
    const bool ownDialog = where == LoadSpectraDialog || where == SaveSeriesDialog;
    QCOMPARE(ownDialog ? QDir::cleanPath(shown) : shown, folder + FileDialogName(where));
}

#include "tst_mainwindowfiledialogs.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowFileDialogs)
