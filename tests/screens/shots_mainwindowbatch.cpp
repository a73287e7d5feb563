// The main window in batch mode: a batch of three templates started and its
// first job under way, the template tool bar showing the job's template,
// the batch counter labels and the next-template action. No device is
// needed: the window is told its link is up and its packages go nowhere.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "core/xmlsettings.h"
#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"
#include "tests/support/fakecounter.h"
#include "tests/support/faketimers.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

class BatchScreenWindow : public MainWindow
{
public:
    ~BatchScreenWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

bool WriteBatchSettings(const QString &path, const QVariantMap &values)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings::SettingsMap map;
    for (auto it = values.begin(); it != values.end(); ++it)
        SetSettingsValue(map, it.key(), it.value());
    return SaveXmlSettings(map, path, nullptr);
}

std::unique_ptr<QWidget> BatchWindow()
{
    static QTemporaryDir appDir;
    static QTemporaryDir dest;
    static const bool made = MakeApplicationDir(appDir.path());
    if (!made)
        return std::make_unique<QLabel>(QStringLiteral("no factory settings files"));
    SetApplicationDirForTesting(appDir.path());
    const QStringList names{QStringLiteral("Granulate"), QStringLiteral("Flakes"),
                            QStringLiteral("Film")};
    QVariantMap batch{{QStringLiteral("dest_folder"), dest.path()},
                      {QStringLiteral("check_save_measurement"), true},
                      {QStringLiteral("template_count"), names.size()}};
    for (int i = 0; i < names.size(); ++i) {
        batch.insert(QStringLiteral("template_%1").arg(i), names[i]);
        if (!WriteBatchSettings(QDir(MainWindow::TemplateFolder()).filePath(names[i] + ".xml"),
                                {{QStringLiteral("light_distance"), 100 + 10 * i}}))
            return std::make_unique<QLabel>(QStringLiteral("no template folder"));
    }
    if (!WriteBatchSettings(QDir(MainWindow::BatchFolder()).filePath(QStringLiteral("Line.xml")),
                            batch))
        return std::make_unique<QLabel>(QStringLiteral("no batch folder"));

    // The batch's steps wait for time that never moves here; the first one
    // is run by hand.
    FakeCounter clock;
    FakeTimers timers(&clock);
    auto w = std::make_unique<BatchScreenWindow>();
    if (w->Mode() != 0)
        w->SetMode(0);
    w->FillTemplateList(QString());
    w->SetLinkState(true);
    w->StartBatch(QStringLiteral("Line"), false);
    w->playNextBatchSlot();
    w->BatchStatus().hide();
    // The pictures after this one share the data folder.
    QDir(MainWindow::TemplateFolder()).removeRecursively();
    QDir(MainWindow::BatchFolder()).removeRecursively();
    w->resize(1400, 900);
    return w;
}

ZERAK_SCREEN("mainwindow-batch", [] { return BatchWindow(); });

} // namespace ZERAK_SCREEN_UNIT
