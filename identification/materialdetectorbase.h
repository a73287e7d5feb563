#pragma once

#include "core/lock.h"
#include "identification/material.h"

#include <QString>

class CSpectrum;
class CStorageProvider;

// Interface of every material detector. The main window reaches the detector
// in use only through it. The defaults answer null, false or nothing, so a
// detector overrides only what it supports.
//
// Not destroyed through this interface: owners hold the concrete type.
class CMaterialDetectorBase : public CLock
{
public:
    explicit CMaterialDetectorBase(CStorageProvider *settings);

    // The material table itself, or null when the detector keeps none.
    virtual CMaterialMap *GetMaterials() { return nullptr; }
    virtual void ResetCounters(bool all);
    virtual void AccumulateCounters() {}
    virtual void ComputePercentages() {}
    // A detector with a table takes ownership of m.
    virtual void AddMaterial(CMaterial *m);
    virtual void *Reserved(int value);
    virtual void RemoveMaterialGroup(int id);
    virtual CMaterial *FindMaterialByName(const QString &name);
    virtual CMaterial *FindMaterialById(int id);
    virtual CMaterial *GetResultMaterial(bool finalResult);
    virtual bool GetResultModifierState() { return false; }
    virtual QString GetDetectorName() { return QString(); }
    virtual void SelectDetector(const QString &name);
    virtual void SetFolder(const QString &path);
    virtual bool GetResultHandlerState() { return false; }
    virtual bool SetResultHandlerValue(quint8 value);
    virtual bool IsResultModifierActive() { return false; }
    virtual CMaterial *Detect(CSpectrum *spectrum);
    virtual bool Load(const QString &file, const QString &folder);

    const QString &Folder() const { return m_folder; }
    CStorageProvider *Settings() const { return m_settings; }

    // Shown when the detector is selected; set by the main window.
    QString displayName;

protected:
    ~CMaterialDetectorBase() = default;

    QString m_folder;
    CStorageProvider *m_settings;
};
