/*
 * Writes a result as a pad and as a CSV, and reads the pad back. A pad goes from the material
 * table through LinesOf() and Format() to the file, and returns through Parse() and Apply(), which
 * sets the counts in the detector. The CSV is only written. Both writers build the whole content
 * in memory and let QSaveFile replace the old file once every byte is written.
 */
#include "app/resultfiles.h"

#include "core/filedialogrules.h"
#include "identification/materialdetectorbase.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <limits>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One decimal int after optional white space, as "%d" reads it. A number
// outside int is refused rather than cut.
bool ReadInt(const QByteArray &text, int &pos, int &value)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const int start = pos;
    qint64 v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos++] - '0');
        // Tested at each digit, so v cannot overflow however long the number is. The one extra
        // value lets -2147483648 through; the check after the sign refuses +2147483648.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    // No digit was found, as in an empty line, a word or a lone sign.
    if (pos == start)
        return false;
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

} // namespace

bool ResultActive(const CMaterial &m)
{
    return m.groupId == -1 && m.active;
}

double ResultPercent(const CMaterial &m)
{
    return m.groupId == -1 ? m.GetPercent(false) : 0.0;
}

QString CResultPad::Folder(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return QString();
    return dataFolder + QStringLiteral("/results");
}

bool CResultPad::IsValidName(const QString &name)
{
    // Two dots are refused anywhere, so "a..b" is no valid name either.
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

const QString CResultPad::kFilter = QStringLiteral("Results (*.SMR *.smr)");

QString CResultPad::SavePath(const QString &folder, const QString &name)
{
    return CFileDialogRules::WithExtension(folder + QLatin1Char('/') + name, kFilter);
}

QString CResultPad::LoadPath(const QString &folder, const QString &chosen)
{
    QString path = QFileInfo(chosen).isAbsolute() ? chosen : folder + QLatin1Char('/') + chosen;
    // Only the file name is looked at, so a folder with ".SMR" in its name does not count. The
    // text may stand anywhere in it: "a.smr.bak" is left as it is, "run1" becomes "run1.SMR".
    if (!QFileInfo(chosen).fileName().contains(QStringLiteral(".SMR"), Qt::CaseInsensitive))
        path += QStringLiteral(".SMR");
    return path;
}

QList<CResultPad::SLine> CResultPad::LinesOf(const CMaterialMap &materials)
{
    QList<SLine> lines;
    for (const CMaterial *m : materials) {
        if (m && m->GetCount(false) != 0)
            lines.append({m->id, m->GetCount(false), ResultActive(*m)});
    }
    return lines;
}

QByteArray CResultPad::Format(const QList<SLine> &lines)
{
    QByteArray out;
    for (const SLine &l : lines) {
        // Id 7 with 120 counts, active, becomes "7\t120\t1\r\n"; ReadInt() skips the "\r" as white
        // space or stops at it.
        out += QByteArray::number(l.id) + '\t' + QByteArray::number(l.count) + '\t'
               + (l.active ? '1' : '0') + "\r\n";
    }
    return out;
}

QList<CResultPad::SLine> CResultPad::Parse(const QByteArray &data)
{
    QList<SLine> lines;
    int start = 0;
    while (start < data.size()) {
        // A read ends after a line feed or after kMaxReadLength characters.
        int end = data.indexOf('\n', start);
        // Past the line feed, so each turn moves start on by at least one character and the loop
        // ends.
        end = end < 0 ? data.size() : end + 1;
        // A line of 600 characters is read as 499 and then 101, and each piece is parsed by
        // itself.
        end = qMin(end, start + kMaxReadLength);
        const QByteArray chunk = data.mid(start, end - start);
        start = end;

        int pos = 0;
        int id = 0, count = 0, flag = 0;
        // Text after the third number is ignored.
        if (!ReadInt(chunk, pos, id) || !ReadInt(chunk, pos, count) || !ReadInt(chunk, pos, flag))
            continue;
        // No writer produces a negative count, and it would wrap to billions.
        if (count < 0)
            continue;
        lines.append({id, count, flag != 0});
    }
    return lines;
}

bool CResultPad::Write(const QString &path, const CMaterialMap &materials, QString *error)
{
    const QByteArray data = Format(LinesOf(materials));
    // Written beside the pad and put in its place when whole: a full disk
    // leaves the earlier pad as it was. Unbuffered, so that a short write
    // shows in write()'s count.
    QSaveFile file(path);
    // commit() is reached only after a full write; otherwise QSaveFile drops its temporary file
    // when it goes out of scope.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && file.write(data) == data.size() && file.commit();
    if (!ok && error) {
        *error = file.errorString();
        // A short write may set no error text, and the caller still needs a reason to show.
        if (error->isEmpty())
            *error = QStringLiteral("the file could not be written whole");
    }
    return ok;
}

bool CResultPad::Read(const QString &path, QList<SLine> *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *lines = Parse(file.readAll());
    return true;
}

int CResultPad::Apply(const QList<SLine> &lines, CMaterialDetectorBase &detector)
{
    int applied = 0;
    for (const SLine &l : lines) {
        // Ids the detector does not know are skipped and not counted. Materials that no line names
        // are not touched here, and pads leave out zero counts, so earlier counts stay unless the
        // caller clears them.
        CMaterial *m = detector.FindMaterialById(l.id);
        if (!m)
            continue;
        m->ResetCounts(l.count, false);
        m->SetActive(l.active);
        ++applied;
    }
    return applied;
}

QLocale CResultCsv::NumberLocale(QLocale base)
{
    // This replaces all number options of base, not just those about groups.
    base.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return base;
}

QString CResultCsv::Field(const QString &name)
{
    QString field = name;
    field.replace(QLatin1Char(';'), QLatin1Char(':'));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

void CResultCsv::Write(QIODevice *device, const CMaterialMap &materials, bool exportAll,
                       const QLocale &locale)
{
    QTextStream out(device);
    // The locale also sets the decimal sign: 12.5 may come out as "12,5", which stays one column
    // because the separator is ";".
    out.setLocale(locale);
    out << "Type;Active;Counter;%\n";
    for (const CMaterial *m : materials) {
        if (!m || (!exportAll && m->GetCount(false) == 0))
            continue;
        out << Field(m->name) << ';' << (ResultActive(*m) ? 1 : 0) << ';' << m->GetCount(false)
            << ';' << ResultPercent(*m) << '\n';
    }
}

bool CResultCsv::WriteFile(const QString &path, const CMaterialMap &materials, bool exportAll,
                           const QLocale &locale, QString *error)
{
    // Built in memory first, so that the size is known and can be compared with what write()
    // returns. The text stream flushes into the buffer when Write() returns.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Write(&buffer, materials, exportAll, locale);
    }
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) shows in write()'s
    // count instead of passing inside commit().
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
