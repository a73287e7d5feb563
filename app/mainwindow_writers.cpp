// The window's writers of device packages: over the framed link to the
// connected device, and discovery and status datagrams.
#include "app/mainwindow.h"

#include "app/appfolders.h"
#include "app/measurementfiles.h"
#include "dialogs/messagebox.h"
#include "link/linkendpoints.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextStream>

// Sends what the window has to tell a device. DevicePackage builds the bytes, then m_client
// carries them over the framed link or m_udp sends them as a datagram to the port in
// CLinkEndpoints. Commands that need a device pass CheckDeviceConnected(true), which warns the
// operator and stops them; sync, label, status, start and finish packages are dropped silently
// while the link is down. SendRequest and SendFilePackage check nothing themselves, and discovery
// works without a link.
bool MainWindow::CheckDeviceConnected(bool show)
{
    if (!m_link.Up() && show)
        ShowWarningBox(this, QString(),
                       QStringLiteral("No Device connected!\nPlease connect your Measuring Device first!"),
                       QMessageBox::Ok, QMessageBox::NoButton);
    // Asked again after the box has closed, so the result is the link's state on return and not
    // the one that raised the warning.
    return m_link.Up();
}

bool MainWindow::SendRequest(int type, int argument)
{
    return m_client.Send(DevicePackage::Request(type, argument));
}

void MainWindow::SendFilePackage(int type, int argument, const QString &text,
                                 const QByteArray *data)
{
    // data may be null, as in SendScreenCapture; the package then carries only the text.
    m_client.Send(DevicePackage::FilePackage(type, argument, text, data));
}

bool MainWindow::SendDeviceControl(int command, int value, const QString &text)
{
    if (!CheckDeviceConnected(true))
        return false;
    m_client.Send(DevicePackage::DeviceControlPackage(command, value, text));
    // True means the link was up and the package was handed to m_client. The result of Send is not
    // passed on here, unlike in SendRequest.
    return true;
}

void MainWindow::SendScanParameters()
{
    if (!CheckDeviceConnected(true))
        return;
    // The payload is filled from the template as it stands now; a later change to the template
    // reaches the device only with another call.
    const CMeasurementTemplate &t = m_template;
    ScanParametersPayload p;
    p.recalX = t.recalPositionX;
    p.recalY = t.recalPositionY;
    p.startX = t.startPositionX;
    p.startY = t.startPositionY;
    p.endX = t.endPositionX;
    p.endY = t.endPositionY;
    p.scanSpeed = t.scanSpeed;
    p.stepX = t.scanlineStepX;
    m_client.Send(DevicePackage::ScanParametersPackage(p));
}

void MainWindow::SendMapPosition(int x, int y, int mode)
{
    if (!CheckDeviceConnected(true))
        return;
    m_client.Send(DevicePackage::MapPositionPackage(x, y, mode));
}

void MainWindow::StartCalibration(bool atHome)
{
    if (!CheckDeviceConnected(true))
        return;
    if (atHome)
        PlayVoice(QStringLiteral("mv2recalpos"));
    // Disabled only after the connection check, so a refused start leaves the buttons usable. This
    // method does not enable them again.
    for (QPushButton *b : {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3})
        b->setEnabled(false);
    // At home the template's recalibration position goes along; otherwise a plain request without
    // a position is sent.
    if (atHome)
        m_client.Send(DevicePackage::RecalibrateAtHomePackage(m_template.recalPositionX,
                                                              m_template.recalPositionY));
    else
        m_client.Send(DevicePackage::Request(VSK_PKG_CALIBRATE));
}

void MainWindow::SendUiSync(const QString &name, bool hasValue, int value)
{
    // A slot run by the device's own sync does not echo it back.
    if (!m_link.Up() || m_applyingUiSync)
        return;
    m_client.Send(DevicePackage::UiSyncPackage(name, hasValue, value));
}

void MainWindow::SendInfoLabel(int id, const QString &text, bool repaint, int timeoutMs,
                               int operation)
{
    if (!m_link.Up())
        return;
    // The package takes the operation first, this method takes it last. Both are ints like id and
    // timeoutMs, so a swapped order would still compile.
    m_client.Send(DevicePackage::InfoLabelPackage(operation, id, text, repaint, timeoutMs));
}

void MainWindow::SendDiscoveryDatagram(int type, int argument, const QHostAddress &address)
{
    // Other types are dropped without a message. The link is not checked, because discovery has to
    // work before there is one.
    if (type != VSK_PKG_DISCOVER && type != VSK_PKG_DISCOVER_CONFIRM)
        return;
    m_udp.writeDatagram(DevicePackage::Request(type, argument), address,
                        CLinkEndpoints::Current().port);
}

void MainWindow::SendDiscovery(int type, int argument, bool toBoth)
{
    // toBoth asks the two device addresses the link knows, one datagram each; otherwise only the
    // current peer is asked.
    if (toBoth) {
        SendDiscoveryDatagram(type, argument, m_link.FirstDevice());
        SendDiscoveryDatagram(type, argument, m_link.SecondDevice());
    } else {
        SendDiscoveryDatagram(type, argument, m_link.Peer());
    }
}

void MainWindow::SendDiscoveryAnswer(int type, int argument, const QString &text,
                                     const QHostAddress &address, const QByteArray *data)
{
    // The counterpart of SendDiscoveryDatagram: only the answering types pass, and they carry text
    // and optional data.
    if (type != VSK_PKG_DISCOVER_ANSWER && type != VSK_PKG_CONNECTED)
        return;
    m_udp.writeDatagram(DevicePackage::FilePackage(type, argument, text, data), address,
                        CLinkEndpoints::Current().port);
}

void MainWindow::SendDiscoveryAnswerToPeer(int type, int argument, const QString &text,
                                           const QByteArray *data)
{
    SendDiscoveryAnswer(type, argument, text, m_link.Peer(), data);
}

void MainWindow::SendStatusDatagram(bool flag)
{
    if (!m_link.Up())
        return;
    m_udp.writeDatagram(DevicePackage::StatusPackage(flag), m_link.Peer(),
                        CLinkEndpoints::Current().port);
}

void MainWindow::SendStartMeasure(int p1, int p2, int p3, int p4, int p5, bool flag, int p6,
                                  int p7, int p8)
{
    if (!m_link.Up())
        return;
    // The arguments are positional ints that are easy to mix up: the y limits are p2 and p4 with
    // the column count between them, and p6 to p8 follow the flag.
    StartMeasurePayload p;
    p.firstColumn = p1;
    p.yLow = p2;
    p.columns = p3;
    p.yHigh = p4;
    p.columnStep = p5;
    p.referenceRaw = p6;
    p.intensityPixel = p7;
    p.scanSpeed = p8;
    m_client.Send(DevicePackage::StartMeasurePackage(p, flag));
}

void MainWindow::SendFinishMeasure(bool finished, bool recalibration)
{
    if (!m_link.Up())
        return;
    m_client.Send(DevicePackage::FinishMeasurePackage(finished, recalibration));
}

void MainWindow::SendScreenCapture()
{
    // The picture goes to the temporary folder of this process, never to a
    // fixed path another program may own.
    const QString path = QDir::tempPath() + QStringLiteral("/image.png");
    // An open dialog that is active is captured by itself; with no active window the main window
    // is taken.
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    const QImage image = window->grab().toImage();
    QString error;
    // SaveImage chooses the PNG encoder by the suffix and writes through QSaveFile, so a failed
    // save leaves an older image.png in place. That is why the failure path below removes it.
    if (!image.isNull() && CMeasurementFiles::SaveImage(image, path, &error)) {
        SendFilePackage(VSK_PKG_SCREEN_CAPTURE, 0, path, nullptr);
        return;
    }
    // The picture of an earlier capture must never pass for this one: it
    // goes, and the desktop is told that none came (no path).
    QFile::remove(path);
    // error is empty when the grab gave a null image, since SaveImage was then not called.
    qWarning() << "screenshot not saved:" << path << error;
    SendFilePackage(VSK_PKG_SCREEN_CAPTURE, 0, QString(), nullptr);
}

void MainWindow::SendInitFile()
{
    QFile file(ApplicationDir() + QStringLiteral("/init_wqm.xml"));
    // Without a readable file nothing is sent, not even an empty answer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Reading stops at the first white space: a file holding "abc def" sends "abc", and an empty
    // file sends an empty text.
    QString word;
    in >> word;
    SendFilePackage(VSK_PKG_INIT_FILE, 0, word, nullptr);
}

void MainWindow::RequestInitFile()
{
    // Cleared before asking, so the text of an earlier answer does not remain while the new one is
    // awaited.
    m_initText.clear();
    SendRequest(VSK_PKG_INIT_FILE_REQUEST, 0);
}
