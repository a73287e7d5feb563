// A report the device asks for is printed through the printer source,
// never through a dialog.
#include "dialogs/printersource.h"
#include "link/devicepackage.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/widgets/recordingpaintdevice.h"

#include <QPrinter>

namespace ZERAK_TEST_UNIT {

namespace {

// Keeps what was drawn after the window has let go of the device.
class CapturingDevice : public RecordingPaintDevice
{
public:
    // texts is kept by reference, not copied, so the list must outlive the device.
    // CapturingPrinters hands out its own member for this.
    explicit CapturingDevice(QStringList &texts)
        : RecordingPaintDevice(QSize(2480, 3508), 300, true), m_texts(texts)
    {
    }
    // Texts() can still be called here because the base part is destroyed after this body. The
    // list therefore stays empty until the device is released.
    ~CapturingDevice() override { m_texts += Texts(); }

private:
    QStringList &m_texts;
};

class CapturingPrinters : public CPrinterSource
{
public:
    CapturingPrinters() { CPrinterSource::Install(this); }
    // The tests declare the source after the fixture, so it goes first. Clearing the pointer keeps
    // the window from reaching a destroyed source.
    ~CapturingPrinters() override { CPrinterSource::Install(nullptr); }
    std::unique_ptr<QPagedPaintDevice> CreateReportPrinter() override
    {
        ++created;
        // An empty path selects the recording device and a set path a real PDF printer, so a test
        // must set pdfPath before the package arrives.
        if (!pdfPath.isEmpty()) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            return printer;
        }
        return std::make_unique<CapturingDevice>(texts);
    }
    int created = 0;
    QStringList texts;
    QString pdfPath;
};

} // namespace

class TestMainWindowRemotePrint : public QObject
{
    Q_OBJECT

private slots:
    void printsTheDevicesText();
    void printsIntoAPdfFile();
    void notByDatagram();
};

void TestMainWindowRemotePrint::printsTheDevicesText()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CapturingPrinters printers;
    const QString remarks = QStringLiteral("Batch 7 from the device");
    w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_REMOTE_PRINT, 0, remarks),
                     QHostAddress(QStringLiteral("127.0.0.2")), false);
    QCOMPARE(printers.created, 1);
    // On a string list, contains() matches a whole entry, so the title must be drawn as one text.
    // The remarks are searched in the joined list because they may be part of a longer text.
    QVERIFY2(printers.texts.contains(QStringLiteral("Nir-Analysis Report")),
             qPrintable(printers.texts.join(QLatin1Char('|'))));
    QVERIFY(printers.texts.join(QLatin1Char('\n')).contains(remarks));
    QCOMPARE(f.ui.questions.size(), 0); // no print dialog, no box
}

void TestMainWindowRemotePrint::printsIntoAPdfFile()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CapturingPrinters printers;
    QTemporaryDir out;
    printers.pdfPath = out.filePath(QStringLiteral("remote.pdf"));
    w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_REMOTE_PRINT, 0, QStringLiteral("Remarks")),
                     QHostAddress(QStringLiteral("127.0.0.2")), false);
    QFile pdf(printers.pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // The header check alone would pass on a nearly empty file, so a minimum size is asked as
    // well.
    QVERIFY(pdf.size() > 1000);
}

void TestMainWindowRemotePrint::notByDatagram()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CapturingPrinters printers;
    // Same kind of package and sender as above; the last argument is now true, and no printer may
    // be created.
    w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_REMOTE_PRINT, 0, QStringLiteral("x")),
                     QHostAddress(QStringLiteral("127.0.0.2")), true);
    QCOMPARE(printers.created, 0);
}

#include "tst_mainwindowremoteprint.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowRemotePrint)
