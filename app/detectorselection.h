#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class CMaterialDetector;
class CMaterialDetectorBase;
class CVeskConf;

// The detector selection of the main window without its widgets: which net
// button carries which detector definition, the device configurations of
// the configuration folder, where a single definition is looked for, the
// detector definition a configuration comes back with, the fixed colours of
// the pseudo-materials and the operator's polymer groups.
namespace DetectorSelection {

// One detector definition as its net button shows it.
struct SDefinition
{
    QString name;
    QString displayName;
    QString controlName;
};

struct SNetButton
{
    QString button;   // object name in the net-button registry
    QString detector; // the button's "DETECTOR"
    QString caption;
};

struct SNetButtonPlan
{
    QList<SNetButton> shown;
    QStringList hidden;
};

// The detector definitions of the detector in name order.
QList<SDefinition> Definitions(CMaterialDetector &detector);

// The display name, or the name when the display name is empty.
QString Caption(const SDefinition &definition);

// "btnNet" + n, n from 1.
QString NumberedButton(int n);

// Definitions that name a registered button by their control name get that
// button, and nothing else changes. When none does, the definitions in name
// order take "btnNet1", "btnNet2", ... up to the number of registered
// buttons (the rest get none), and the numbered buttons left over are
// hidden.
SNetButtonPlan PlanNetButtons(const QList<SDefinition> &definitions, const QStringList &registered);

// The sub-folders of netdir: hidden ones included, symbolic links and files
// left out, sorted by name ignoring case. Empty when netdir is no folder.
QStringList ConfigurationFolders(const QString &netdir);

// The position of the configuration named last (exact name), else the
// first; -1 when there is none.
int ChosenConfiguration(const QStringList &names, const QString &last);

// The neighbour of current among count entries, wrapping at both ends; the
// first (forward) or the last when none is current; -1 without entries.
int NeighbourIndex(int current, int count, bool forward);

struct SDefinitionFile
{
    QString file;
    QString folder;
};

// Where a single definition is looked for, in this order: the data folder,
// then the application directory.
QList<SDefinitionFile> DefinitionFiles(const QString &dataFolder, const QString &appDir,
                                       const QString &netfile);

// The detector definition chosen last while the configuration was current,
// else the one chosen last at all; empty when neither was stored.
QString ModelOfConfiguration(CVeskConf &conf, const QString &configuration);

struct SSpecialColour
{
    int id;
    QColor colour;
};

// The fixed colours of the pseudo-materials (no light, overflow, ...).
const QList<SSpecialColour> &SpecialColours();

// Gives the detector's pseudo-materials their fixed colours; a detector
// without them is left alone.
void ApplySpecialColours(CMaterialDetectorBase &detector);

// Creates every group stored under "Groups/Grp_" in the network detector
// with its name, colour and the members the detector holds. A stored id
// that a material of the definition holds is passed over: the material
// stays. Answers the ids of the groups created.
// A group stored with the names of its members (beside their ids) is made
// only where every id still holds a material of that name: a configuration
// that numbers its materials otherwise would group other materials under
// its name. Such a group is not made, stays stored and is named in
// *notRestored; the detector is told to keep its id free, so that a new
// group does not store itself over it. One stored with ids alone (older
// files), or met by a detector without any material, is taken by its ids.
QList<int> RestorePolymerGroups(CMaterialDetector &detector, CVeskConf &conf,
                                QStringList *notRestored = nullptr);

} // namespace DetectorSelection
