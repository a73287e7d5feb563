/*
 * Supplies the neutral answers of the detector interface: lookups give null, most setters ignore
 * their argument, and only the settings pointer and the folder path are stored.
 */
#include "identification/materialdetectorbase.h"

CMaterialDetectorBase::CMaterialDetectorBase(CStorageProvider *settings)
    : m_settings(settings)
{}

void CMaterialDetectorBase::ResetCounters(bool all)
{
    Q_UNUSED(all);
}

void CMaterialDetectorBase::AddMaterial(CMaterial *m)
{
    // m is neither kept nor deleted, so it stays with the caller.
    Q_UNUSED(m);
}

void *CMaterialDetectorBase::Reserved(int value)
{
    Q_UNUSED(value);
    return nullptr;
}

void CMaterialDetectorBase::RemoveMaterialGroup(int id)
{
    Q_UNUSED(id);
}

CMaterial *CMaterialDetectorBase::FindMaterialByName(const QString &name)
{
    Q_UNUSED(name);
    return nullptr;
}

CMaterial *CMaterialDetectorBase::FindMaterialById(int id)
{
    Q_UNUSED(id);
    return nullptr;
}

CMaterial *CMaterialDetectorBase::GetResultMaterial(bool finalResult)
{
    Q_UNUSED(finalResult);
    return nullptr;
}

void CMaterialDetectorBase::SelectDetector(const QString &name)
{
    Q_UNUSED(name);
}

void CMaterialDetectorBase::SetFolder(const QString &path)
{
    // The slash lets a file name be appended directly; path should come without one, and an empty
    // path becomes "/".
    m_folder = path + QLatin1Char('/');
}

bool CMaterialDetectorBase::SetResultHandlerValue(quint8 value)
{
    Q_UNUSED(value);
    return false;
}

CMaterial *CMaterialDetectorBase::Detect(CSpectrum *spectrum)
{
    Q_UNUSED(spectrum);
    return nullptr;
}

bool CMaterialDetectorBase::Load(const QString &file, const QString &folder)
{
    Q_UNUSED(file);
    Q_UNUSED(folder);
    // Nothing is read, so nothing can fail.
    return true;
}
