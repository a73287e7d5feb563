#pragma once

#include <QString>
#include <QVariant>

// Settings interface handed to the detectors; the configuration object
// implements it. Not destroyed through this interface.
class CStorageProvider
{
public:
    virtual void SetValue(const QString &key, const QVariant &value, bool save) = 0;
    virtual QVariant Value(const QString &key, const QVariant &defaultValue) = 0;
    virtual void Remove(const QString &key) = 0;
    // Removes every key that begins with the prefix, letter case ignored.
    virtual void RemoveWithPrefix(const QString &prefix) = 0;

protected:
    ~CStorageProvider() = default;
};
