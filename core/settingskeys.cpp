/*
 * Turns an EKey into its key text, its typed default or a converted map value by looking up its
 * row in kSettingsKeys, and builds the key strings that contain a name or number. The row's type
 * picks the QVariant kind in both SettingDefault and ConvertSetting, so a default and a converted
 * value of one key hold the same C++ type. The key builders are pure string joins that neither
 * read nor check a setting.
 */
#include "core/settingskeys.h"

const QString kUnreadText = QStringLiteral("__##INIT##__");

QString SettingKeyText(EKey key)
{
    return QString::fromLatin1(SettingsKeyInfo(key).key);
}

// The table holds numeric defaults as double, so the cast here decides what the caller gets:
// LastLineWidth yields a float 3, MeasureBeep an int 1.
QVariant SettingDefault(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    switch (k.type) {
    case ESettingType::Int:
        return int(k.number);
    case ESettingType::Float:
        return float(k.number);
    case ESettingType::Bool:
        return k.number != 0;
    case ESettingType::Text:
        break;
    }
    return QString::fromLatin1(k.text);
}

// Text that does not parse as a number becomes 0 by QVariant's rules; the key's default is not
// used in its place.
QVariant ConvertSetting(EKey key, const QVariant &value)
{
    switch (SettingsKeyInfo(key).type) {
    case ESettingType::Int:
        return value.toInt();
    case ESettingType::Float:
        return value.toFloat();
    case ESettingType::Bool:
        return value.toBool();
    case ESettingType::Text:
        break;
    }
    return value.toString();
}

QString PolymerGroupKey(int n)
{
    return QStringLiteral("Groups/Grp_") + QString::number(n);
}

QString UserGroupSampleKey(const QString &group, int n)
{
    return QStringLiteral("pls/grp/") + group + QStringLiteral("/spc_") + QString::number(n);
}

QString DeviceLastModelKey(const QString &deviceFolder)
{
    return deviceFolder + QStringLiteral("_last_model");
}

QString NetSettingKey(const QString &detector, const QString &setting)
{
    return QStringLiteral("net-") + detector + QLatin1Char('/') + setting;
}

QString WindowPosKey(const QString &name)
{
    return QStringLiteral("WindowPos_") + name;
}

QString MaterialColorKey(int materialId)
{
    return QStringLiteral("MaterialColor_") + QString::number(materialId);
}

QString ModifierKey(unsigned n)
{
    return QStringLiteral("modify/mod_") + QString::number(n);
}

QString RelayNameKey(unsigned relay)
{
    return QStringLiteral("relais/relais_%1/name").arg(relay);
}

// The relay number fills %1 before the pin fills %2: relay 2 and pin 5 give
// "relais/relais_2/pins/pin_5".
QString RelayPinKey(unsigned relay, unsigned pin)
{
    return QStringLiteral("relais/relais_%1/pins/pin_%2").arg(relay).arg(pin);
}

QString RelayMaterialKey(unsigned relay, unsigned n)
{
    return QStringLiteral("relais/relais_%1/materials/material_%2").arg(relay).arg(n);
}

QString RelayUserGroupKey(unsigned relay, unsigned n)
{
    return QStringLiteral("relais/relais_%1/plsgroups/plsgrp_%2").arg(relay).arg(n);
}
