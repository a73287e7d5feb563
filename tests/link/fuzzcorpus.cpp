// Writes the UI-sync seeds of the dispatcher's fuzz target:
//   link_fuzzcorpus <repository>/fuzz/corpus
// Most are inputs of the target's name mode (the first byte 120 and above,
// then how, then the name): names of the table, names made to look like
// them and random ones, from which the fuzzer goes on to other names. Two
// are whole buffers: two syncs in a row, and a sync in a datagram.
#include "link/devicepackage.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

constexpr char kNameMode = 120;  // 120 and up: name mode, the link
constexpr char kLinkBuffer = 32; // 32 pixels, the link
constexpr char kDatagramBuffer = char(0x80 | 32);
// How the name mode makes the sync: trigger (5) with value 1 (bits 3, 4 =
// 2), or check (3) without a value; UTF-16 names set bit 5.
constexpr char kTriggerWithValue = char(5 | (2 << 3));
constexpr char kCheck = 3;
constexpr char kUtf16 = 0x20;

bool FuzzCorpusWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz corpus folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/fuzz_link_dispatch");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    int written = 0;
    bool ok = true;
    auto put = [&](const char *name, const QByteArray &bytes) {
        ok =
            ok && FuzzCorpusWrite(folder + QStringLiteral("/uisync_") + QLatin1String(name), bytes);
        ++written;
    };
    auto named = [](char how, const QByteArray &name) {
        return QByteArray(1, kNameMode) + how + name;
    };

    // Listed: one with a value, one only the device sends, the bar, and a
    // calibration that goes by the other's name.
    put("listed_laser", named(kTriggerWithValue, "actionLaser"));
    put("listed_start", named(kCheck, "btnStart"));
    put("listed_bar", named(kCheck, "bottomBar"));
    put("listed_calibration", named(kTriggerWithValue, "actionStart_Laser_Calibration"));
    // Refused, and made to look like listed ones.
    put("reset", named(kTriggerWithValue, "actionReset_settings"));
    put("firmware", named(kTriggerWithValue, "btnUpdate_Firmware"));
    put("case", named(kTriggerWithValue, "actionlaser"));
    put("prefix", named(kTriggerWithValue, "actionLaserX"));
    put("btn_for_action", named(kCheck, "btnLaser"));
    put("nul", named(kCheck, QByteArray("actionLaser\0", 12)));
    // Random UTF-16 code units.
    put("random", named(char(kTriggerWithValue | kUtf16), testutil::RandomBytes(24, 31)));

    const QByteArray laser =
        DevicePackage::UiSyncPackage(QStringLiteral("actionLaser"), true, 0, VSK_UI_TRIGGER);
    const QByteArray reset = DevicePackage::UiSyncPackage(QStringLiteral("actionReset_settings"),
                                                          false, 0, VSK_UI_TRIGGER);
    put("two", kLinkBuffer + laser + reset);
    put("datagram", kDatagramBuffer + laser);

    if (!ok) {
        std::fprintf(stderr, "cannot write below %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%d files written\n", written);
    return 0;
}
