// Identification definition loader ("vesk.xml"), with the net data files of
// the fixture generator in its network folder "net". Whatever a document
// holds, the detector's tables must stay consistent and every detector
// definition must identify spectra without fault.
#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Filled once by LLVMFuzzerInitialize and handed to LoadFrom with every input; the static
// directory in that function keeps the path valid.
QString g_folder;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(Quiet);
    // Static, because QTemporaryDir removes its folder when destroyed and the inputs run only
    // after this function has returned.
    static QTemporaryDir dir;
    for (const netfixture::Net &net : netfixture::FuzzFolderNets()) {
        if (!netfixture::WriteBytes(dir.filePath("net/" + net.dataFile),
                                    netfixture::NetDataText(net)))
            abort();
    }
    g_folder = dir.path();

    // Nearly every mutated document earns a loader message on stderr; let
    // libFuzzer close it (its own and the sanitizers' reports keep a copy).
    static std::vector<char *> args;
    bool given = false;
    for (int i = 0; i < *argc; ++i) {
        args.push_back((*argv)[i]);
        // Only the 15 characters up to and including the equals sign are compared, so a mask given
        // on the command line wins whatever its value.
        given = given || std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0;
    }
    static char closeStderr[] = "-close_fd_mask=2";
    if (!given)
        args.push_back(closeStderr);
    // Argument vectors end in a null pointer that is not counted, hence the minus one below.
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CMaterialDetector detector(nullptr);
    const bool ok = detector.LoadFrom(&buffer, QStringLiteral("fuzz.xml"), g_folder);
    // The flag must agree with the return value after a failed load too, and the checks below run
    // in either case.
    if (ok != detector.loaded)
        abort();

    for (auto it = detector.GetMaterials()->cbegin(); it != detector.GetMaterials()->cend(); ++it)
        if (!it.value() || it.value()->id != it.key())
            abort();
    for (CSimpleMLP *net : detector.Networks())
        if (!net->IsReady() || net->Inputs() > 32 || net->Outputs() > CSimpleMLP::kMaxNeurons)
            abort();
    for (auto it = detector.Detectors().cbegin(); it != detector.Detectors().cend(); ++it) {
        if (it.value()->name != it.key())
            abort();
        // A handler is stored under the id of the material it reacts to, so each key must be found
        // in the material table.
        for (auto h = it.value()->resultHandlers.cbegin(); h != it.value()->resultHandlers.cend();
             ++h)
            if (!detector.FindMaterialById(h.key()))
                abort();
    }

    CSpectrum spectrum;
    const QStringList names = detector.Detectors().keys();
    for (const QString &name : names) {
        detector.SelectDetector(name);
        for (int shape = 0; shape < 3; ++shape) {
            // A ramp of 32 steps from 0.2 to 1.13, shifted by 11 steps per shape: pixel 0 gets
            // 0.2, 0.53 and 0.86 in turn.
            for (int i = 0; i < spectrum.PixelCount(); ++i)
                spectrum.normalized.Set(i, 0.2f + 0.03f * float((i + 11 * shape) % 32));
            CMaterial *m = detector.Detect(&spectrum);
            // No match is a valid answer, but a match must be the very object in the table, not a
            // copy with the same id.
            if (m && detector.FindMaterialById(m->id) != m)
                abort();
            detector.GetResultModifierState();
            detector.IsResultModifierActive();
            detector.GetResultHandlerState();
            detector.SetResultHandlerValue(1);
            if (m)
                m->AddCount(1);
        }
    }
    CMaterialGroup *group = detector.CreateMaterialGroup(QStringLiteral("G"), -1);
    // Calling first() on an empty map is not allowed. Without materials the group stays without a
    // member from here, and the calculations below run on it like that.
    if (CMaterial *first =
            detector.GetMaterials()->isEmpty() ? nullptr : detector.GetMaterials()->first())
        first->groupId = group->id;
    group->UpdateFromMembers();
    group->ComputeGroupPercent(7);
    detector.AccumulateCounters();
    detector.ComputePercentages();
    detector.RemoveMaterialGroup(group->id);
    detector.ResetCounters(true);
    return 0;
}
