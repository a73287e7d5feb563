#pragma once

// A configuration saved in temporary folders and a material detector on
// it, for the model tests that read what a change leaves in "conf.xml"
// back from the file. A test class derives from it next to QObject and
// calls Init and Cleanup from its init and cleanup slots.

#include "core/veskconf.h"
#include "identification/materialdetector.h"
#include "tests/support/conffolders.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace detectorconf {

using Map = QSettings::SettingsMap;

// The values as text, the form a reload gives them.
inline Map AsText(const Map &map)
{
    Map out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// a with b's keys on top.
inline Map Joined(Map a, const Map &b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

class CDetectorConfFixture
{
protected:
    void Init()
    {
        m_dirs.reset(new CConfFolders);
        QVERIFY(m_dirs->IsValid());
    }
    void Cleanup()
    {
        m_detector.reset();
        m_conf.reset();
        m_dirs.reset();
        CVeskConf::ResetCurrent();
    }

    // "conf.xml" holding values, saved; a detector with materials of these
    // ids, each filled in by describe.
    void MakeConf(const Map &values, const QList<int> &ids,
                  const std::function<void(CMaterial *)> &describe)
    {
        QVERIFY(m_dirs->WriteInit(Map()));
        m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
        QVERIFY(m_conf->InitSucceeded());
        for (auto it = values.begin(); it != values.end(); ++it)
            m_conf->SetValue(it.key(), it.value(), false);
        QVERIFY(m_conf->Save());
        m_detector.reset(new CMaterialDetector(m_conf.get()));
        for (int id : ids) {
            auto *m = new CMaterial;
            m->id = id;
            describe(m);
            m_detector->AddMaterial(m);
        }
    }
    Map OnDisk() const { return AsText(m_dirs->LoadConf()); }

    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    std::unique_ptr<CMaterialDetector> m_detector;
};

} // namespace detectorconf
