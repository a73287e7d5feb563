/*
 * Stores a settings map as an XML document and reads it back: the parts of a key such as "a/b/c"
 * become nested elements, and the value is the text of the innermost one. WriteXmlSettings uses
 * the map's sorted order to keep shared parent elements open; ReadXmlSettings rebuilds each key
 * from the elements open at the time. Names and values that XML cannot carry as they are pass
 * through Escape and Unescape, marked by attributes. The small map functions normalise their key
 * first, so extra slashes make no difference. Nothing but constants is shared between calls.
 */
#include "core/xmlsettings.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kRoot = QStringLiteral("Settings");
// Element and attributes of the escaped forms.
const QString kEscapedElement = QStringLiteral("_");
// The element name alone does not mark the escaped form: a key part "_" is itself a plain name and
// is written without this attribute.
const QString kNameAttribute = QStringLiteral("name");
const QString kEscAttribute = QStringLiteral("esc");

bool IsAsciiNameStart(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsAsciiNameChar(ushort c)
{
    return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Beyond ASCII the reader's own character tables decide, so that whatever is
// written plain is guaranteed to read back.
bool ReaderAcceptsName(const QString &part)
{
    // Whatever follows the first character beyond ASCII gets here unchecked, and blanks with an
    // equals sign could parse as an attribute. So the name must come back whole and without
    // attributes, and the small document must end without an error.
    const QString doc = QLatin1Char('<') + part + QLatin1String("/>");
    QXmlStreamReader reader(doc);
    reader.setNamespaceProcessing(false);
    bool seen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            seen = reader.qualifiedName() == part && reader.attributes().isEmpty();
    }
    return seen && !reader.hasError();
}

// A part written as the element name itself. Colons are left out: a reader
// with namespace processing would refuse the undeclared prefix.
bool IsPlainName(const QString &part)
{
    if (part.isEmpty() || part == kRoot)
        return false;
    const QChar *p = part.constData();
    const int n = part.size();
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c >= 0x80)
            return ReaderAcceptsName(part);
        if (i == 0 ? !IsAsciiNameStart(c) : !IsAsciiNameChar(c))
            return false;
    }
    return true;
}

// Characters that XML 1.0 cannot carry, not even as a character reference.
// Writes the index of the last unit of the character to *last.
bool IsForbiddenAt(const QString &s, int i, int *last)
{
    const ushort c = s.at(i).unicode();
    *last = i;
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            *last = i + 1;
            return false;
        }
        return true;
    }
    // The callers step over whole pairs, so a low half met here has no high half before it.
    if (c >= 0xDC00 && c <= 0xDFFF)
        return true;
    return c == 0xFFFE || c == 0xFFFF;
}

bool HasForbidden(const QString &s)
{
    for (int i = 0; i < s.size(); ++i) {
        int last;
        if (IsForbiddenAt(s, i, &last))
            return true;
        i = last;
    }
    return false;
}

// The width is fixed at four digits, so Unescape knows the end of an escape without a closing
// mark: 0x1F becomes "%001F".
void AppendEscapedUnit(QString &out, ushort c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(hex[(c >> shift) & 0xF]);
}

QString Escape(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        int last = i;
        // The percent sign is escaped too, else a text that already reads "%0041" would come back
        // as "A"; it is written as "%00250041".
        if (s.at(i) == QLatin1Char('%') || IsForbiddenAt(s, i, &last)) {
            AppendEscapedUnit(out, s.at(i).unicode());
            continue;
        }
        out += s.at(i);
        if (last > i) // the low half of a surrogate pair
            out += s.at(++i);
    }
    return out;
}

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString Unescape(const QStringRef &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // Four more units must follow the sign: "%0041" has size 5 and just passes at i = 0. A
        // sign without four hex digits behind it is copied as it is, so "50%" stays "50%".
        if (s.at(i) == QLatin1Char('%') && i + 4 < s.size()) {
            int value = 0;
            bool ok = true;
            for (int k = 1; k <= 4 && ok; ++k) {
                const int h = HexValue(s.at(i + k));
                ok = h >= 0;
                value = value * 16 + h;
            }
            if (ok) {
                out += QChar(ushort(value));
                i += 4;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

void StartPart(QXmlStreamWriter &w, const QString &part)
{
    if (IsPlainName(part)) {
        w.writeStartElement(part);
    } else {
        w.writeStartElement(kEscapedElement);
        w.writeAttribute(kNameAttribute, Escape(part));
    }
}

// The writer passes a carriage return through raw, and a reader turns it
// into a line feed; a character reference keeps it.
void WriteText(QXmlStreamWriter &w, const QString &text)
{
    int from = 0;
    for (;;) {
        const int cr = text.indexOf(QLatin1Char('\r'), from);
        if (cr < 0)
            break;
        if (cr > from)
            w.writeCharacters(text.mid(from, cr - from));
        w.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    // A carriage return found moves from to at least 1, so 0 means there was none and the whole
    // text is still to be written.
    if (from == 0)
        w.writeCharacters(text);
    else if (from < text.size())
        w.writeCharacters(text.mid(from));
}

bool IsXmlWhitespace(const QString &s)
{
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u != ' ' && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    return true;
}

} // namespace

QString NormalizeSettingsKey(const QString &key)
{
    const int n = key.size();
    const QChar *p = key.constData();
    // A key without stray slashes is returned as it is; others are rebuilt, "//a///b/" as "a/b"
    // and "/" as the empty key.
    bool clean = n == 0 || (p[0] != QLatin1Char('/') && p[n - 1] != QLatin1Char('/'));
    for (int i = 1; clean && i < n; ++i)
        clean = !(p[i] == QLatin1Char('/') && p[i - 1] == QLatin1Char('/'));
    if (clean)
        return key;

    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (p[i] == QLatin1Char('/')) {
            if (!out.isEmpty() && out.at(out.size() - 1) != QLatin1Char('/'))
                out += QLatin1Char('/');
        } else {
            out += p[i];
        }
    }
    if (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

bool SettingsContain(const QSettings::SettingsMap &map, const QString &key)
{
    return map.contains(NormalizeSettingsKey(key));
}

QVariant SettingsValue(const QSettings::SettingsMap &map, const QString &key,
                       const QVariant &defaultValue)
{
    const auto it = map.constFind(NormalizeSettingsKey(key));
    // A key stored with an empty value gives that value, not the default.
    return it == map.constEnd() ? defaultValue : it.value();
}

void SetSettingsValue(QSettings::SettingsMap &map, const QString &key, const QVariant &value)
{
    map.insert(NormalizeSettingsKey(key), value);
}

void RemoveSetting(QSettings::SettingsMap &map, const QString &key)
{
    map.remove(NormalizeSettingsKey(key));
}

bool WriteXmlSettings(QIODevice &device, const QSettings::SettingsMap &map)
{
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);

    QStringList previous;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        // The innermost element is always opened afresh, so it can take the
        // value's attribute.
        const int limit = qMin(previous.size(), parts.size() - 1);
        // After "a/b/c" the key "a/d" has limit 1 and common 1, so c and b are closed and d opens
        // inside a. After "a/b" the key "a/b/c" shares both parts, and c opens inside b, behind
        // b's own text.
        int common = 0;
        while (common < limit && previous.at(common) == parts.at(common))
            ++common;
        for (int i = previous.size(); i > common; --i)
            w.writeEndElement();
        for (int i = common; i < parts.size(); ++i)
            StartPart(w, parts.at(i));

        // Types are not stored: an integer 5 is read back as the string "5".
        const QString text = it.value().toString();
        if (HasForbidden(text)) {
            // The attribute has to precede the text, which closes the start tag. Values without
            // forbidden characters get no mark and keep their percent signs raw, so the reader
            // must not unescape them.
            w.writeAttribute(kEscAttribute, QStringLiteral("1"));
            WriteText(w, Escape(text));
        } else {
            WriteText(w, text);
        }
        previous = parts;
    }
    for (int i = previous.size(); i > 0; --i)
        w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

bool ReadXmlSettings(QIODevice &device, QSettings::SettingsMap &map)
{
    QXmlStreamReader r(&device);
    // Names are taken as written; old files may hold a colon in one.
    r.setNamespaceProcessing(false);

    struct Level
    {
        // False for the root, which adds nothing to the key. The levels with true match the
        // entries of parts one to one, so the end of an element removes a part only if its start
        // added one.
        bool pushed;
        bool escaped;
    };
    QVector<Level> levels;
    QStringList parts;
    QString text; // character data of the innermost open element so far

    // Text is stored when its element ends or a child starts, so a value
    // split by comments or references is kept whole.
    auto flush = [&]() {
        if (text.isEmpty())
            return;
        // Text of whitespace only is taken for the writer's indentation, so a blank or empty value
        // leaves no entry and its key is missing after loading.
        if (!IsXmlWhitespace(text)) {
            const bool escaped = !levels.isEmpty() && levels.last().escaped;
            // A later text for the same key replaces the earlier one.
            map.insert(parts.join(QLatin1Char('/')), escaped ? Unescape(QStringRef(&text)) : text);
        }
        text.clear();
    };

    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Must come before the push: the text so far belongs to the parent and would otherwise
            // be stored under the child's key.
            flush();
            const QXmlStreamAttributes attrs = r.attributes();
            const QStringRef name = r.qualifiedName();
            const bool escaped = attrs.value(kEscAttribute) == QLatin1String("1");
            // Only an outermost "Settings" counts as the root; deeper down the same name is an
            // ordinary key part.
            if (levels.isEmpty() && name == kRoot) {
                levels.append({false, escaped});
            } else if (name == kEscapedElement && attrs.hasAttribute(kNameAttribute)) {
                parts.append(Unescape(attrs.value(kNameAttribute)));
                levels.append({true, escaped});
            } else {
                parts.append(name.toString());
                levels.append({true, escaped});
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // The text must be stored while parts still holds the key of the element that ends.
            flush();
            if (!levels.isEmpty()) {
                if (levels.last().pushed)
                    parts.removeLast();
                levels.removeLast();
            }
            break;
        case QXmlStreamReader::Characters:
            text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        qWarning("Settings: %s", qPrintable(r.errorString()));
        return false;
    }
    return true;
}

bool IsXmlSettingsDocument(const QByteArray &content)
{
    QXmlStreamReader r(content);
    r.setNamespaceProcessing(false);
    bool rooted = false;
    // Reading to the end is what finds a cut-off document: its root is right, but the missing end
    // tags give an error.
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && !rooted) {
            if (r.qualifiedName() != kRoot)
                return false;
            rooted = true;
        }
    }
    return rooted && !r.hasError();
}

bool LoadXmlSettings(QSettings::SettingsMap &map, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Cleared only once the file is open, so a missing file leaves the map as it was. The result
    // says no more than that the file could be opened: after a damaged document the map holds the
    // entries read before the error.
    map.clear();
    ReadXmlSettings(file, map);
    return true;
}

bool SaveXmlSettings(const QSettings::SettingsMap &map, const QString &path, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The document is built in memory first, which gives the size the write is checked against.
    QByteArray doc;
    {
        QBuffer buffer(&doc);
        buffer.open(QIODevice::WriteOnly);
        WriteXmlSettings(buffer, map);
    }
    // Unbuffered, so that a short write on a full disk shows in the count:
    // a buffered flush may drop the rest silently and still commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(doc) != doc.size()) {
        // A short write can leave the file without an error of its own, and then a fixed text
        // serves as the reason.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("Could not write the whole file");
        file.cancelWriting();
        return fail(reason);
    }
    // Until this call succeeds, path still holds the old file.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void SaveXmlSettings(const QSettings::SettingsMap &map, const QString &path)
{
    SaveXmlSettings(map, path, nullptr);
}
