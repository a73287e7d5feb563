#pragma once

// Fixture generator for the network detector: writes identification
// definitions ("vesk.xml") and net data files whose weights give chosen
// scores, so a test states the scores and the expected result side by side.
// Qt Core only; used by the tests, the benchmark and the fuzz targets.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamWriter>
#include <cmath>

namespace netfixture {

struct NetResult
{
    int neuroOut = -1;
    int materialId = -1;
    QStringList minMaxPixel;
};

// A network in natural order: layer[l][neuron][0] is the bias,
// layer[l][neuron][k + 1] the weight of input (or previous neuron) k.
struct Net
{
    QString name;
    QString dataFile;
    int inputs = 0;
    int outputs = 0;
    QVector<QVector<float>> layer[3];
    QVector<float> inOffset, inScale, outOffset, outScale;
    QVector<QPair<int, int>> fileRanges; // one per output, written to the data file
    QVector<NetResult> results;          // the definition's NetResults
    // Counts written to the definition; -1 takes the real ones.
    int declaredInputs = -1;
    int declaredOutputs = -1;
};

// Zero weights and unit input scaling; output j has offset 0, scale 1 and
// output bias 0, so a net's layers can be set by hand afterwards.
inline Net ZeroNet(const QString &name, int inputs, int outputs)
{
    Net net;
    net.name = name;
    net.dataFile = name + QStringLiteral(".net");
    net.inputs = inputs;
    net.outputs = outputs;
    const int previous[3] = {inputs, outputs, outputs};
    for (int l = 0; l < 3; ++l)
        net.layer[l] = QVector<QVector<float>>(outputs, QVector<float>(previous[l] + 1, 0.0f));
    net.inOffset = QVector<float>(inputs, 0.0f);
    net.inScale = QVector<float>(inputs, 1.0f);
    net.outOffset = QVector<float>(outputs, 0.0f);
    net.outScale = QVector<float>(outputs, 1.0f);
    net.fileRanges = QVector<QPair<int, int>>(outputs, qMakePair(1, 32));
    return net;
}

// Output j scores scores[j] for every spectrum (the output offset carries it)
// and stands for materialIds[j]; ranges[j] is its pixel range from the data
// file (1..32 when not given).
inline Net ScoreNet(const QString &name, int inputs, const QVector<int> &scores,
                    const QVector<int> &materialIds,
                    const QVector<QPair<int, int>> &ranges = QVector<QPair<int, int>>())
{
    Net net = ZeroNet(name, inputs, scores.size());
    for (int j = 0; j < scores.size(); ++j) {
        net.outOffset[j] = float(scores[j] / 100.0);
        if (j < ranges.size())
            net.fileRanges[j] = ranges[j];
        NetResult r;
        r.neuroOut = j;
        r.materialId = j < materialIds.size() ? materialIds[j] : -1;
        net.results.append(r);
    }
    return net;
}

// Output j rises with input firstInput + j above 0.5 (steeply: a raised
// pixel of 0.75 scores well above the first rank limit) and stands for
// materialIds[j]; the other inputs have no say.
inline Net RaisedInputNet(const QString &name, int inputs, int firstInput,
                          const QVector<int> &materialIds)
{
    Net net = ZeroNet(name, inputs, materialIds.size());
    for (int j = 0; j < materialIds.size(); ++j) {
        const int input = firstInput + j;
        net.inOffset[input] = 0.5f;
        net.inScale[input] = 0.05f;
        net.layer[0][j][input + 1] = 1.0f;
        net.layer[1][j][j + 1] = 1.0f;
        net.layer[2][j][j + 1] = 1.2f;
        NetResult r;
        r.neuroOut = j;
        r.materialId = materialIds[j];
        net.results.append(r);
    }
    return net;
}

// Deterministic pseudo-random weights in [-0.5, 0.5), input offsets near 0.5
// and scales near 0.25: the arithmetic of a trained network.
inline Net RandomNet(const QString &name, int inputs, int outputs, quint32 seed)
{
    Net net = ZeroNet(name, inputs, outputs);
    quint32 state = seed ? seed : 1u;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state % 1000000u) / 1000000.0f - 0.5f;
    };
    for (int l = 0; l < 3; ++l)
        for (auto &neuron : net.layer[l])
            for (float &w : neuron)
                w = next();
    for (int i = 0; i < inputs; ++i) {
        net.inOffset[i] = 0.5f + next() * 0.1f;
        net.inScale[i] = 0.25f + next() * 0.1f;
    }
    for (int j = 0; j < outputs; ++j) {
        NetResult r;
        r.neuroOut = j;
        r.materialId = j + 1;
        net.results.append(r);
    }
    return net;
}

// Nine significant digits give every float back exactly; the sign of zero
// is kept too.
inline QByteArray Number(float v)
{
    if (v == 0.0f && std::signbit(v))
        return QByteArrayLiteral("-0");
    return QByteArray::number(double(v), 'g', 9);
}

// The net data file: header "<inputs> <outputs> ...", ranges, scalings, then
// the layers with each neuron's weights from the last input down.
inline QByteArray NetDataText(const Net &net, const QByteArray &lineEnd = "\n")
{
    QByteArray out;
    out += QByteArray::number(net.inputs) + ' ' + QByteArray::number(net.outputs) + " net "
           + net.name.toUtf8() + lineEnd;
    for (int j = 0; j < net.outputs; ++j)
        out += QByteArray::number(net.fileRanges[j].first) + '\t'
               + QByteArray::number(net.fileRanges[j].second) + '\t' + lineEnd;
    for (int i = 0; i < net.inputs; ++i)
        out += Number(net.inOffset[i]) + '\t' + Number(net.inScale[i]) + lineEnd;
    for (int j = 0; j < net.outputs; ++j)
        out += Number(net.outOffset[j]) + '\t' + Number(net.outScale[j]) + lineEnd;
    for (int l = 0; l < 3; ++l) {
        for (const auto &neuron : net.layer[l]) {
            out += Number(neuron[0]) + lineEnd;
            for (int k = neuron.size() - 1; k >= 1; --k)
                out += Number(neuron[k]) + lineEnd;
        }
    }
    return out;
}

struct Material
{
    QString name;
    int id = 0;
    bool modifyable = false;
};

struct Handler
{
    QString condition;
    QString net;
    bool modifyable = false;
};

struct Detector
{
    QString name;
    QString displayName;
    QString controlName;
    QString net;
    QVector<Handler> handlers;
};

struct Definition
{
    QVector<Material> materials;
    QString networkDir = QStringLiteral("net");
    QVector<int> limits;
    QVector<Net> nets;
    QVector<Detector> detectors;
};

inline QByteArray VeskXml(const Definition &def)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Vesk"));
    w.writeStartElement(QStringLiteral("Materials"));
    for (const Material &m : def.materials) {
        w.writeStartElement(QStringLiteral("Material"));
        w.writeTextElement(QStringLiteral("Name"), m.name);
        w.writeTextElement(QStringLiteral("ID"), QString::number(m.id));
        w.writeTextElement(QStringLiteral("Modifyable"), m.modifyable ? "1" : "0");
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Config"));
    w.writeTextElement(QStringLiteral("NetworkDir"), def.networkDir);
    w.writeStartElement(QStringLiteral("RankList"));
    for (int limit : def.limits) {
        w.writeStartElement(QStringLiteral("Rank"));
        w.writeTextElement(QStringLiteral("Limit"), QString::number(limit));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Networks"));
    for (const Net &n : def.nets) {
        w.writeStartElement(QStringLiteral("Network"));
        w.writeTextElement(QStringLiteral("Name"), n.name);
        w.writeTextElement(QStringLiteral("DataFile"), n.dataFile);
        w.writeTextElement(QStringLiteral("InputNeurons"),
                           QString::number(n.declaredInputs >= 0 ? n.declaredInputs : n.inputs));
        w.writeTextElement(QStringLiteral("OutputNeurons"),
                           QString::number(n.declaredOutputs >= 0 ? n.declaredOutputs : n.outputs));
        w.writeStartElement(QStringLiteral("NetResults"));
        for (const NetResult &r : n.results) {
            w.writeStartElement(QStringLiteral("NetResult"));
            w.writeTextElement(QStringLiteral("NeuroOut"), QString::number(r.neuroOut));
            w.writeTextElement(QStringLiteral("MaterialID"), QString::number(r.materialId));
            for (const QString &range : r.minMaxPixel)
                w.writeTextElement(QStringLiteral("MinMaxPixel"), range);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Detectors"));
    for (const Detector &d : def.detectors) {
        w.writeStartElement(QStringLiteral("Detector"));
        w.writeTextElement(QStringLiteral("Name"), d.name);
        w.writeTextElement(QStringLiteral("DisplayName"), d.displayName);
        w.writeTextElement(QStringLiteral("ControlName"), d.controlName);
        w.writeTextElement(QStringLiteral("Net"), d.net);
        w.writeStartElement(QStringLiteral("ResultHandlers"));
        for (const Handler &h : d.handlers) {
            w.writeStartElement(QStringLiteral("ResultHandler"));
            w.writeTextElement(QStringLiteral("Condition"), h.condition);
            w.writeTextElement(QStringLiteral("Net"), h.net);
            w.writeTextElement(QStringLiteral("Modifyable"), h.modifyable ? "1" : "0");
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Writes folder/"vesk.xml" and every net's data file into the network
// folder below it. Returns the definition's path, empty on failure.
inline QString Write(const Definition &def, const QString &folder)
{
    for (const Net &n : def.nets) {
        if (!WriteBytes(folder + '/' + def.networkDir + '/' + n.dataFile, NetDataText(n)))
            return QString();
    }
    const QString path = folder + QStringLiteral("/vesk.xml");
    return WriteBytes(path, VeskXml(def)) ? path : QString();
}

// The nets the definition fuzz target finds in its network folder.
inline QVector<Net> FuzzNets()
{
    QVector<Net> nets;
    nets.append(ScoreNet(QStringLiteral("a"), 2, {90, 20, 5}, {1, 2, 3}));
    nets.append(ScoreNet(QStringLiteral("b"), 32, {70, 10}, {11, 12}, {{1, 32}, {3, 9}}));
    nets.append(RandomNet(QStringLiteral("c"), 32, 4, 7));
    return nets;
}

// A small definition over FuzzNets(): three materials, two detectors, a
// second stage.
inline Definition SmallDefinition()
{
    Definition def;
    def.materials = {{QStringLiteral("PE"), 1, false},
                     {QStringLiteral("PP"), 2, false},
                     {QStringLiteral("PS"), 3, false},
                     {QStringLiteral("PE-HD"), 11, true},
                     {QStringLiteral("PE-LD"), 12, false}};
    def.limits = {50, 30, 10};
    def.nets = FuzzNets();
    def.nets[0].results[0].minMaxPixel = QStringList{QStringLiteral("5-9")};
    def.detectors = {{QStringLiteral("std"),
                      QStringLiteral("Standard"),
                      QStringLiteral("btnStd"),
                      QStringLiteral("a"),
                      {{QStringLiteral("pe"), QStringLiteral("b"), true}}},
                     {QStringLiteral("rnd"),
                      QStringLiteral("Random"),
                      QStringLiteral("btnRnd"),
                      QStringLiteral("c"),
                      {}}};
    return def;
}

// A definition as an area scan uses it: 16 materials ("M1".."M16"), a
// first-stage net of 32 inputs and 16 outputs, and result handlers for M1 and
// M2 with second-stage nets of 32 inputs and 8 outputs. Random weights; the
// output biases make M1 win the first stage clearly (so both stages run)
// and the first output of a second stage win there.
inline Definition AreaScanDefinition()
{
    Definition def;
    for (int id = 1; id <= 16; ++id)
        def.materials.append({QStringLiteral("M%1").arg(id), id, id > 12});
    def.limits = {50, 40, 10};
    auto favour = [](Net &net, int winner) {
        for (int j = 0; j < net.outputs; ++j) {
            for (int k = 1; k < net.layer[2][j].size(); ++k)
                net.layer[2][j][k] *= 0.05f;
            net.layer[2][j][0] = j == winner ? 0.9f : 0.1f;
        }
    };
    Net first = RandomNet(QStringLiteral("first"), 32, 16, 11);
    favour(first, 0);
    Net second1 = RandomNet(QStringLiteral("second1"), 32, 8, 12);
    Net second2 = RandomNet(QStringLiteral("second2"), 32, 8, 13);
    favour(second1, 0);
    favour(second2, 0);
    const int variants1[8] = {13, 14, 1, 3, 4, 5, 6, 7};
    const int variants2[8] = {15, 16, 2, 8, 9, 10, 11, 12};
    for (int j = 0; j < 8; ++j) {
        second1.results[j].materialId = variants1[j];
        second2.results[j].materialId = variants2[j];
    }
    def.nets = {first, second1, second2};
    def.detectors = {{QStringLiteral("scan"),
                      QStringLiteral("Area scan"),
                      QStringLiteral("btnScan"),
                      QStringLiteral("first"),
                      {{QStringLiteral("M1"), QStringLiteral("second1"), true},
                       {QStringLiteral("M2"), QStringLiteral("second2"), true}}},
                     {QStringLiteral("single"),
                      QStringLiteral("First stage only"),
                      QStringLiteral("btnSingle"),
                      QStringLiteral("first"),
                      {}}};
    return def;
}

// Every net data file the definition fuzz target keeps in its network folder
// ("net"), so that the seed definitions load their networks.
inline QVector<Net> FuzzFolderNets()
{
    return SmallDefinition().nets + AreaScanDefinition().nets;
}

// Seed corpora of the two identification fuzz targets, written below root
// (the repository's fuzz/corpus). Returns the number of files written, -1 on
// a write error.
inline int WriteFuzzCorpora(const QString &root)
{
    int written = 0;
    auto put = [&](const QString &target, const QString &name, const QByteArray &bytes) {
        if (written < 0 || !WriteBytes(root + '/' + target + '/' + name, bytes))
            written = -1;
        else
            ++written;
    };
    const QString netdata = QStringLiteral("fuzz_identification_netdata");
    const Net small = ScoreNet(QStringLiteral("small"), 2, {90, 20, 5}, {1, 2, 3});
    const QByteArray complete = NetDataText(small);
    put(netdata, QStringLiteral("complete_2x3.net"), complete);
    put(netdata, QStringLiteral("crlf_2x3.net"), NetDataText(small, "\r\n"));
    put(netdata, QStringLiteral("random_32x16.net"),
        NetDataText(RandomNet(QStringLiteral("r"), 32, 16, 3)));
    put(netdata, QStringLiteral("random_4x2.net"),
        NetDataText(RandomNet(QStringLiteral("r"), 4, 2, 4)));
    put(netdata, QStringLiteral("short_2x3.net"), complete.left(complete.size() / 2));
    QByteArray text = complete;
    text.replace("0.899999976", "zero,9");
    put(netdata, QStringLiteral("text_2x3.net"), text);

    const QString definition = QStringLiteral("fuzz_identification_definition");
    const QByteArray smallXml = VeskXml(SmallDefinition());
    put(definition, QStringLiteral("small.xml"), smallXml);
    put(definition, QStringLiteral("areascan.xml"), VeskXml(AreaScanDefinition()));
    put(definition, QStringLiteral("lowercase.xml"), smallXml.toLower());
    QByteArray otherRoot = smallXml;
    otherRoot.replace("<Vesk>", "<Other><Deep>").replace("</Vesk>", "</Deep></Other>");
    put(definition, QStringLiteral("otherroot.xml"), otherRoot);
    put(definition, QStringLiteral("truncated.xml"), smallXml.left(smallXml.size() * 2 / 3));
    Definition big = SmallDefinition();
    big.nets[0].declaredInputs = 40;
    big.nets[1].declaredOutputs = 4096;
    put(definition, QStringLiteral("bigcounts.xml"), VeskXml(big));
    return written;
}

} // namespace netfixture
