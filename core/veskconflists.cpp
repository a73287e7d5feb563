// Lists, groups, window geometry and the small text files of CVeskConf.
#include "core/veskconf.h"

#include "core/xmlsettings.h"

#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <limits>
#include <utility>

namespace {

QString ListKey(const QString &prefix, int index)
{
    return prefix + QStringLiteral("/v_") + QString::number(index);
}

// The values of the list stored as prefix/v_0, prefix/v_1, ... up to the
// first empty one.
QStringList ListValues(const QSettings::SettingsMap &map, const QString &prefix)
{
    QStringList values;
    for (int i = 0;; ++i) {
        QString value = SettingsValue(map, ListKey(prefix, i)).toString();
        // No length is stored, so the first gap ends the list: with v_0 = "a", v_1 empty and v_2 =
        // "b" only "a" is returned.
        if (value.isEmpty())
            return values;
        values.append(std::move(value));
    }
}

const QString kSpcSuffix = QStringLiteral(".SPC");

} // namespace

void CVeskConf::GetStringList(const QString &prefix, QStringList &out, bool fromInit)
{
    CLockGuard lock(*this);
    // Elements are added behind what out already holds; nothing is cleared here.
    out.append(ListValues(MapOf(fromInit), prefix));
}

void CVeskConf::GetIntList(const QString &prefix, QList<int> &out, bool fromInit)
{
    CLockGuard lock(*this);
    const QStringList values = ListValues(MapOf(fromInit), prefix);
    // Text that is no whole number is not skipped but becomes 0, so positions still match the
    // stored list.
    for (const QString &value : values)
        out.append(value.toInt());
}

// Removes whatever lies below the prefix, not just the v_ elements. Works on the map alone and
// takes no lock itself: SetStringList and SetIntList call it with the lock held.
void CVeskConf::RemoveList(const QString &prefix)
{
    RemoveSetting(m_confMap, prefix);
    // The slash keeps neighbours apart: removing "Grp_1" must not take "Grp_10/v_0" along.
    const QString below = prefix + QLatin1Char('/');
    // The match ignores letter case but the map's order does not, so matching keys need not lie
    // together and the whole map is walked.
    for (auto it = m_confMap.begin(); it != m_confMap.end();) {
        if (it.key().startsWith(below, Qt::CaseInsensitive))
            it = m_confMap.erase(it);
        else
            ++it;
    }
}

bool CVeskConf::SetStringList(const QString &prefix, const QStringList &list, bool save)
{
    CLockGuard lock(*this);
    // Without this a shorter list would keep the old tail: three elements replaced by one would
    // still leave v_1 and v_2.
    RemoveList(prefix);
    for (int i = 0; i < list.size(); ++i)
        SetSettingsValue(m_confMap, ListKey(prefix, i), list.at(i));
    return !save || Save();
}

bool CVeskConf::SetIntList(const QString &prefix, const QList<int> &list, bool save)
{
    CLockGuard lock(*this);
    RemoveList(prefix);
    for (int i = 0; i < list.size(); ++i)
        SetSettingsValue(m_confMap, ListKey(prefix, i), list.at(i));
    return !save || Save();
}

float CVeskConf::NextListValue(const QString &prefix, float current, bool fromInit)
{
    CLockGuard lock(*this);
    const QStringList values = ListValues(MapOf(fromInit), prefix);
    // The second pass starts "found", so it gives the first element: the
    // wrap from the last element, and the answer for a value not listed.
    for (bool found : {false, true}) {
        for (const QString &text : values) {
            const float value = text.toFloat();
            if (found)
                return value;
            // The comparison is exact. With 1, 2.5 and 5 a current of 2.5 gives 5; a current of 5
            // sets the flag at the last element, and the second pass returns 1.
            found = value == current;
        }
    }
    return std::numeric_limits<float>::quiet_NaN();
}

void CVeskConf::NextScanCount(bool test, int &value)
{
    CLockGuard lock(*this);
    const QList<int> &list = test ? m_scanCountsTest : m_scanCounts;
    // An empty list finds nothing either and gives 100, so first and at are not called on it.
    const int i = list.indexOf(value);
    if (i < 0)
        value = 100;
    else
        value = i == list.size() - 1 ? list.first() : list.at(i + 1);
}

void CVeskConf::PrevScanCount(bool test, int &value)
{
    CLockGuard lock(*this);
    const QList<int> &list = test ? m_scanCountsTest : m_scanCounts;
    const int i = list.lastIndexOf(value);
    if (i < 0)
        value = 100;
    else
        value = i == 0 ? list.last() : list.at(i - 1);
}

// In the map's text order "/" sorts before the digits, so the keys of one index lie together and
// comparing with the previous index drops repeats. The result follows that order too: index 10
// comes before index 2.
void CVeskConf::GetKeyIndices(const QString &prefix, QList<int> &out)
{
    CLockGuard lock(*this);
    // Lets a first key through that ends with the prefix: its empty rest would equal the still
    // empty previous.
    bool any = false;
    QString previous;
    for (auto it = m_confMap.constBegin(); it != m_confMap.constEnd(); ++it) {
        if (!it.key().startsWith(prefix, Qt::CaseInsensitive))
            continue;
        QString rest = it.key();
        rest.remove(prefix, Qt::CaseSensitive);
        rest = rest.section(QLatin1Char('/'), 0, 0);
        if (!any || rest != previous) {
            out.append(rest.toInt());
            previous = rest;
            any = true;
        }
    }
}

// The members are appended to the caller's list, while name and colour are replaced. Without a
// stored colour the QColor is invalid.
void CVeskConf::GetGroup(int n, QString &name, QList<int> &members, QColor &color)
{
    const QString key = PolymerGroupKey(n);
    GetIntList(key, members, false);
    name = GetConfValue(key + QStringLiteral("/name"), QString()).toString();
    color = QColor(GetConfValue(key + QStringLiteral("/color"), QString()).toString());
}

bool CVeskConf::SetGroup(int n, const QString &name, const QList<int> &members, const QColor &color)
{
    const QString key = PolymerGroupKey(n);
    // The list must come first: RemoveList clears everything below the key, which includes the
    // name and the colour.
    bool saved = SetIntList(key, members, true);
    SetValue(key + QStringLiteral("/name"), name, true);
    // SetValue has no result, so the error text is asked after each call; the && keeps an earlier
    // failure when a later save works.
    saved = saved && LastSaveError().isEmpty();
    SetValue(key + QStringLiteral("/color"), color.name(), true);
    return saved && LastSaveError().isEmpty();
}

int CVeskConf::CurrentGroups(QStringList &out)
{
    out.clear();
    GetStringList(QLatin1String(kListCurrentGroups), out, false);
    return out.size();
}

void CVeskConf::GroupsContainingSample(QStringList &out, const QString &sample)
{
    QStringList groups;
    if (CurrentGroups(groups) == 0)
        return;
    const QString file = sample + kSpcSuffix;
    for (const QString &group : groups) {
        for (int i = 0;; ++i) {
            const QString key = UserGroupSampleKey(group, i);
            // Here a missing key ends the list, not an empty value as in ListValues, so an emptied
            // slot does not hide the samples after it.
            if (!HasConfValue(key))
                break;
            const QString value = GetConfValue(key, QString()).toString();
            if (!value.isEmpty() && value == file) {
                out.append(group);
                break;
            }
        }
    }
}

void CVeskConf::SaveWindowPos(QObject *widget, const QString &name)
{
    if (m_noSave || !widget)
        return;
    const QRect r = widget->property("geometry").toRect();
    // QRect's right and bottom are the last pixels inside: a window of 800 by 600 at 100,50 is
    // stored as "100,50,899,649". RestoreWindowPos builds its rectangle from the same corners, so
    // the size is kept.
    const QString text =
        QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    CLockGuard lock(*this);
    SetSettingsValue(m_confMap, WindowPosKey(name), text);
}

void CVeskConf::RestoreWindowPos(QObject *widget, const QString &name, const QRect &defaultRect)
{
    if (!widget)
        return;
    const QString text = GetConfValue(WindowPosKey(name), QVariant()).toString();
    if (text.isEmpty()) {
        if (defaultRect.width() != 0)
            widget->setProperty("geometry", defaultRect);
        return;
    }
    const QStringList fields = text.split(QLatin1Char(','));
    // A missing field counts as 0: "10,20" gives a right edge of 0, a width of -9, and so no move.
    auto field = [&fields](int i) { return fields.value(i).trimmed().toInt(); };
    const QRect r(QPoint(field(0), field(1)), QPoint(field(2), field(3)));
    // Edges out of order come only from a damaged text: leave the window.
    if (r.width() > 0 && r.height() > 0)
        widget->setProperty("geometry", r);
}

bool CVeskConf::ReadTextFile(const QString &name, QString &out)
{
    // With no directory set, the bare name would be looked up in the working directory.
    if (m_deviceDir.isEmpty())
        return false;
    QFile file(m_deviceDir + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    out = QString::fromUtf8(file.readAll());
    return true;
}

int CVeskConf::ReadIntFile(const QString &name, int defaultValue)
{
    QString text;
    if (!ReadTextFile(name, text))
        return defaultValue;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString CVeskConf::ReadTextFileOr(const QString &name, const QString &defaultText)
{
    QString text;
    return ReadTextFile(name, text) ? text : defaultText;
}

bool CVeskConf::WriteTextFile(const QString &name, const QString &text)
{
    if (m_deviceDir.isEmpty())
        return false;
    const QByteArray bytes = text.toUtf8();
    // QSaveFile replaces the target only in commit, so the early returns below leave the old file
    // as it was.
    QSaveFile file(m_deviceDir + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CVeskConf::WriteUIntFile(const QString &name, unsigned value)
{
    return WriteTextFile(name, QString::number(value));
}

// The value -1 stands for both "not read yet" and "no usable number": a number found is kept,
// while after a failure the next call reads the file again.
int CVeskConf::ModelNumber()
{
    if (m_modelNumber != -1)
        return m_modelNumber;
    QString text;
    if (ReadTextFile(QStringLiteral("modelno"), text)) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        m_modelNumber = ok ? value : -1;
    }
    return m_modelNumber;
}
