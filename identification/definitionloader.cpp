// Reading of the identification definition ("vesk.xml") into the network
// detector.

#include "identification/materialdetector.h"
#include "identification/simplemlp.h"

#include "core/spectrum.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <cstdio>
#include <memory>

namespace {

bool IsElement(const QXmlStreamReader &xml, const char *name)
{
    return xml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsStart(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && IsElement(xml, name);
}

// Text of a text element; the reader then stands on its end tag.
QString Text(QXmlStreamReader &xml)
{
    return xml.readElementText();
}

// Base 10; anything that is not an integer reads as 0.
int Integer(QXmlStreamReader &xml)
{
    return xml.readElementText().toInt(nullptr, 10);
}

void WriteError(const QString &message)
{
    const QByteArray bytes = message.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// What the reader loop does after a child handler has looked at a token.
enum class Step {
    Next, // step past the token (an unknown one, or the end tag of a text child)
    Stay, // the handler already moved the reader on
};

enum class EndTag { StepPast, StopOn };

// Token loop shared by the element readers: entered on the first token after
// the element's start tag; its end tag ends the loop, anything else is given
// to child. Returns whether the end tag was reached, so a reader can keep an
// element cut off by the end of the input from being stored.
template<typename Child>
bool ReadChildren(QXmlStreamReader &xml, Child child, EndTag end = EndTag::StepPast)
{
    while (!xml.atEnd()) {
        if (xml.isEndElement()) {
            if (end == EndTag::StepPast)
                xml.readNext();
            return true;
        }
        if (child() == Step::Next)
            xml.readNext();
    }
    return false;
}

// Enters the child element the reader stands on and reads it with read.
template<typename Read>
Step Descend(QXmlStreamReader &xml, Read read)
{
    xml.readNext();
    read();
    return Step::Stay;
}

// A list element: every <name> child is read with read, anything else is
// stepped over.
template<typename Read>
void ReadList(QXmlStreamReader &xml, const char *name, Read read, EndTag end = EndTag::StepPast)
{
    ReadChildren(
        xml,
        [&] {
            if (IsStart(xml, name))
                return Descend(xml, read);
            return Step::Next;
        },
        end);
}

} // namespace

bool CMaterialDetector::Load(const QString &file, const QString &folder)
{
    CLockGuard guard(this);
    Clear();
    m_baseFolder = folder + QLatin1Char('/');
    loaded = false;
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Text)) {
        WriteError(QLatin1String("Error: Cannot read file ") + file + QLatin1String(": ")
                   + device.errorString() + QLatin1Char('\n'));
        return false;
    }
    return ReadDefinition(&device, file);
}

bool CMaterialDetector::LoadFrom(QIODevice *device, const QString &file, const QString &folder)
{
    CLockGuard guard(this);
    Clear();
    m_baseFolder = folder + QLatin1Char('/');
    loaded = false;
    if (!device || !device->isReadable()) {
        WriteError(QLatin1String("Error: Cannot read file ") + file + QLatin1String(": ")
                   + (device ? device->errorString() : QString()) + QLatin1Char('\n'));
        return false;
    }
    return ReadDefinition(device, file);
}

bool CMaterialDetector::ReadDefinition(QIODevice *device, const QString &file)
{
    QXmlStreamReader xml(device);
    // Sections are found wherever they stand outside another section; the
    // root element's name is not checked.
    xml.readNext();
    while (!xml.atEnd()) {
        if (xml.isStartElement()) {
            if (IsElement(xml, "Materials")) {
                xml.readNext();
                ReadMaterials(xml);
                continue;
            }
            if (IsElement(xml, "Config")) {
                xml.readNext();
                ReadConfig(xml);
                continue;
            }
            if (IsElement(xml, "Networks")) {
                xml.readNext();
                ReadNetworks(xml, file);
                continue;
            }
            if (IsElement(xml, "Detectors")) {
                xml.readNext();
                ReadDetectors(xml);
                continue;
            }
        }
        xml.readNext();
    }
    // A failed read ends the document early; report the cause, not the
    // premature end it leaves the parser with.
    auto *fileDevice = qobject_cast<QFileDevice *>(device);
    if (fileDevice && fileDevice->error() != QFileDevice::NoError) {
        WriteError(QLatin1String("Error: Cannot read file ") + file + QLatin1String(": ")
                   + fileDevice->errorString() + QLatin1Char('\n'));
        return false;
    }
    if (xml.hasError()) {
        WriteError(QLatin1String("Error: Failed to parse file ") + file + QLatin1String(": ")
                   + xml.errorString() + QLatin1Char('\n'));
        return false;
    }
    loaded = true;
    return true;
}

// NetResults and ResultHandlers stop on their end tag; their callers step
// past it. An element is stored only once its end tag is reached, so a
// cut-off file leaves no half-read entry.

void CMaterialDetector::ReadMaterials(QXmlStreamReader &xml)
{
    ReadList(xml, "Material", [&] { ReadMaterial(xml); });
}

void CMaterialDetector::ReadMaterial(QXmlStreamReader &xml)
{
    auto material = std::make_unique<CMaterial>();
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "Name"))
            material->name = Text(xml);
        else if (IsStart(xml, "ID"))
            material->id = Integer(xml);
        else if (IsStart(xml, "Modifyable"))
            material->modifyable = Integer(xml) != 0;
        return Step::Next;
    });
    // A material cut off by the end of the input is not stored.
    if (!ended)
        return;
    // Nothing outside this load can hold the material a duplicate id
    // replaces.
    const int id = material->id;
    CMaterial *replaced = m_materials.value(id, nullptr);
    m_materials.insert(id, material.release());
    delete replaced;
}

void CMaterialDetector::ReadConfig(QXmlStreamReader &xml)
{
    CLockGuard guard(this);
    ReadChildren(xml, [&] {
        if (IsStart(xml, "NetworkDir"))
            SetFolder(Text(xml));
        else if (IsStart(xml, "RankList"))
            return Descend(xml, [&] { ReadRankList(xml); });
        return Step::Next;
    });
}

void CMaterialDetector::ReadRankList(QXmlStreamReader &xml)
{
    ReadList(xml, "Rank", [&] { ReadRank(xml); });
}

void CMaterialDetector::ReadRank(QXmlStreamReader &xml)
{
    int limit = -1;
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "Limit"))
            limit = Integer(xml);
        return Step::Next;
    });
    if (ended && limit != -1)
        m_rankLimits.append(limit);
}

void CMaterialDetector::ReadNetworks(QXmlStreamReader &xml, const QString &file)
{
    ReadList(xml, "Network", [&] { ReadNetwork(xml, file); });
}

void CMaterialDetector::ReadNetwork(QXmlStreamReader &xml, const QString &file)
{
    auto net = std::make_unique<CSimpleMLP>();
    QString dataFile;
    int inputs = 0;
    int outputs = 0;
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "Name")) {
            net->name = Text(xml);
        } else if (IsStart(xml, "DataFile")) {
            dataFile = Text(xml);
        } else if (IsStart(xml, "InputNeurons")) {
            inputs = Integer(xml);
        } else if (IsStart(xml, "OutputNeurons")) {
            outputs = Integer(xml);
        } else if (IsStart(xml, "NetResults")) {
            return Descend(xml, [&] {
                ReadNetResults(xml, net.get());
                if (xml.isEndElement())
                    xml.readNext();
            });
        }
        return Step::Next;
    });

    if (!ended || inputs < 1 || outputs < 1)
        return;
    // Every input reads one pixel of the spectrum.
    if (inputs > kMaxPixelCount) {
        WriteError(QStringLiteral("Error: Network %1 in file %2: %3 input neurons, but a spectrum "
                                  "has at most %4 pixels\n")
                       .arg(net->name, file)
                       .arg(inputs)
                       .arg(kMaxPixelCount));
        return;
    }
    const QString path = m_baseFolder + m_networkFolder + dataFile;
    // The layers are allocated only for a file that can hold them: a complete
    // file has at least one byte per line.
    const QFileInfo info(path);
    if (outputs > CSimpleMLP::kMaxNeurons || !info.isFile()
        || info.size() < CSimpleMLP::DataFileLineCount(inputs, outputs))
        return;
    if (!net->Resize(inputs, outputs) || !net->LoadDataFile(path))
        return;
    const QString name = net->name;
    CSimpleMLP *replaced = m_networks.value(name, nullptr);
    m_networks.insert(name, net.release());
    delete replaced;
}

void CMaterialDetector::ReadNetResults(QXmlStreamReader &xml, CSimpleMLP *net)
{
    ReadList(
        xml, "NetResult", [&] { ReadNetResult(xml, net); }, EndTag::StopOn);
}

void CMaterialDetector::ReadNetResult(QXmlStreamReader &xml, CSimpleMLP *net)
{
    int output = -1;
    int materialId = -1;
    QStringList pixelRanges;
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "NeuroOut"))
            output = Integer(xml);
        else if (IsStart(xml, "MaterialID"))
            materialId = Integer(xml);
        else if (IsStart(xml, "MinMaxPixel"))
            pixelRanges.append(Text(xml));
        return Step::Next;
    });
    if (!ended)
        return;
    for (const QString &text : qAsConst(pixelRanges)) {
        const QStringList parts = text.split(QLatin1Char('-'));
        // A range without its second bound is left out.
        if (parts.size() < 2)
            continue;
        net->AddPixelRange(materialId, parts[0].toInt(nullptr, 10), parts[1].toInt(nullptr, 10));
    }
    if (output != -1)
        net->SetOutputMaterial(output, materialId);
}

void CMaterialDetector::ReadDetectors(QXmlStreamReader &xml)
{
    ReadList(xml, "Detector", [&] { ReadDetector(xml); });
}

void CMaterialDetector::ReadDetector(QXmlStreamReader &xml)
{
    auto def = std::make_unique<CDetectorDef>();
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "Name")) {
            def->name = Text(xml);
        } else if (IsStart(xml, "DisplayName")) {
            def->displayName = Text(xml);
        } else if (IsStart(xml, "ControlName")) {
            def->controlName = Text(xml);
        } else if (IsStart(xml, "Net")) {
            def->net = Text(xml);
        } else if (IsStart(xml, "Modifyable")) {
            xml.skipCurrentElement();
        } else if (IsStart(xml, "ResultHandlers")) {
            return Descend(xml, [&] {
                ReadResultHandlers(xml, def.get());
                if (xml.isEndElement())
                    xml.readNext();
            });
        }
        return Step::Next;
    });
    if (!ended)
        return;
    // Nothing can point to a definition while the file is read.
    const QString name = def->name;
    CDetectorDef *replaced = m_detectors.value(name, nullptr);
    m_detectors.insert(name, def.release());
    delete replaced;
}

void CMaterialDetector::ReadResultHandlers(QXmlStreamReader &xml, CDetectorDef *def)
{
    ReadList(
        xml, "ResultHandler", [&] { ReadResultHandler(xml, def); }, EndTag::StopOn);
}

void CMaterialDetector::ReadResultHandler(QXmlStreamReader &xml, CDetectorDef *def)
{
    QString condition;
    CResultHandlerDef handler;
    const bool ended = ReadChildren(xml, [&] {
        if (IsStart(xml, "Condition"))
            condition = Text(xml);
        else if (IsStart(xml, "Net"))
            handler.net = Text(xml);
        else if (IsStart(xml, "Modifyable"))
            handler.modifyable = Integer(xml) != 0;
        else if (xml.isStartElement())
            xml.skipCurrentElement();
        return Step::Next;
    });
    if (!ended)
        return;
    if (const CMaterial *m = FindMaterialByName(condition))
        def->resultHandlers.insert(m->id, handler);
}
