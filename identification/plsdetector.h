#pragma once

#include "identification/material.h"
#include "identification/materialdetectorbase.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

class CVeskConf;

// Names a spectrum after the closest of the operator's reference spectra
// (user samples) by the squared difference of the normalised values.
//
// References are kept in one contiguous array, one row of vector-length
// floats each, in ascending name order, so that a detection is one pass
// over consecutive memory. Rows added out of order are put back in order
// before the next detection.
//
// Groups: "ALL SAMPLES" is every ".SPC" file of the folder; any other group
// lists its sample file names under "pls/grp/" + group + "/spc_" + n in
// "conf.xml". A group name may hold blanks or start with a digit (the
// settings store escapes such key parts); it must not be empty and must not
// hold "/", which would run into the key structure and into other groups.
class CPlsDetector : public CMaterialDetectorBase
{
public:
    explicit CPlsDetector(CStorageProvider *settings);
    ~CPlsDetector();
    CPlsDetector(const CPlsDetector &) = delete;
    CPlsDetector &operator=(const CPlsDetector &) = delete;

    static const QString kAllSamples; // "ALL SAMPLES"

    // The best reference on a hit, else null. Writes up to three result
    // entries (place 1..3, score, reference name) into the spectrum and
    // marks the others empty.
    CMaterial *Detect(CSpectrum *spectrum) override;
    // No definitions: true, nothing changes.
    bool Load(const QString &file, const QString &folder) override;

    int StepHitQuality(bool up);
    int StepHitDifference(bool up);

    void ClearReferences();
    void ClearGroup();
    // Taken only with exactly vector-length pixels; replaces a reference of
    // the same name.
    void AddReference(CSpectrum *spectrum);
    // Every sample file of folder, by name ignoring case.
    void LoadFolderSamples(const QString &folder, const QString &suffix, bool clear);
    // The files of the sample list; an empty folder means the detector's.
    void LoadListedSamples(const QString &folder, const QString &suffix, bool clear);
    // False when the group name is refused (see IsValidGroupName); the
    // clearing asked for is done all the same.
    bool LoadGroup(CVeskConf *conf, const QString &group, bool clear);
    // The sample list LoadGroup would give a user group, without loading
    // it: the detector keeps the groups in use.
    QStringList StoredGroupSamples(CVeskConf *conf, const QString &group);
    // Replaces the group's member keys with the sample list and saves. False
    // when the name is refused or the save failed.
    bool SaveGroup(CVeskConf *conf, const QString &group);
    // Whether group can name a group; otherwise *message says why.
    static bool IsValidGroupName(const QString &group, QString *message = nullptr);

    // 100 - 100 * sum of squared differences, at least 0; 0 when the
    // reference's last value is 0. Both arrays hold vector-length values.
    double Score(const float *sample, const float *reference) const;

    // The sample file names of the current group; the group editor edits
    // the list in place.
    QStringList &SampleList() { return m_samples; }
    int VectorLength() const { return kLength; }
    int ReferenceCount();
    QStringList ReferenceNames();
    // The reference's values, empty when there is none of that name.
    QVector<float> ReferenceValues(const QString &name);

    // Written directly by the main window from "pls/hitquality" and
    // "pls/hitdifference"; the step operations keep them within 0..100.
    int hitQuality = 90;
    int hitDifference = 10;

private:
    void AddRow(const QString &name, const float *values);
    void SortRows();
    // Reads one sample file into a fresh spectrum and adds it under the file
    // name without its extension, plus suffix. Files that are not regular,
    // not text spectra of the full length, or unreadable are skipped.
    void LoadSampleFile(const QString &path, const QString &fileName, const QString &suffix);

    // Pixels of every reference and of a spectrum that is compared.
    static constexpr int kLength = 32;
    // name -> row; rows are in name order unless m_sorted is false.
    QMap<QString, int> m_rowOf;
    QVector<QString> m_names; // per row
    std::vector<float> m_rows;
    bool m_sorted = true;
    QStringList m_samples;
    CMaterial m_result;
};
