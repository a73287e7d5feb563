#include "batch/exportdetailsdlg.h"
#include "dialogs/sortselectdlg.h"
#include "tests/screens/screens.h"

#include <memory>
#include <vector>

namespace ZERAK_SCREEN_UNIT {

// A material table that outlives the picture's dialog.
CMaterialMap Materials(const QStringList &names, const QList<int> &fixed)
{
    static std::vector<std::unique_ptr<CMaterial>> owned;
    CMaterialMap map;
    for (int i = 0; i < names.size(); ++i) {
        auto m = std::make_unique<CMaterial>();
        m->id = i + 1;
        m->name = names[i];
        m->modifyable = !fixed.contains(m->id);
        map.insert(m->id, m.get());
        owned.push_back(std::move(m));
    }
    return map;
}

ZERAK_SCREEN("sortselectdlg_modifiers", [] {
    // The modifier choice: two chosen, the materials that may not modify
    // greyed out.
    const CMaterialMap table = Materials({"PE", "PP", "PS", "PVC", "PET", "PA", "PC", "ABS", "PMMA",
                                          "POM", "PBT", "PU", "Black", "Metal"},
                                         {13, 14});
    auto dlg = std::make_unique<CSortSelectDlg>();
    dlg->Fill(table, {2, 4}, true, QString());
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("sortselectdlg_full", [] {
    // An output's materials from a table of more than 40.
    QStringList names;
    for (const char *base : {"PE", "PP", "PS", "PVC", "PET", "PA", "PC", "ABS", "PMMA"}) {
        for (const char *grade : {"", "-GF", "-HI", "-R", "-X"})
            names.append(QString::fromLatin1(base) + QString::fromLatin1(grade));
    }
    const CMaterialMap table = Materials(names, {});
    auto dlg = std::make_unique<CSortSelectDlg>();
    dlg->Fill(table, {1, 6, 11, 40}, false, QStringLiteral("Select Polymer(s) for Relay 2"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("exportdetailsdlg_first", [] {
    // As on the first export of a run.
    return std::unique_ptr<QWidget>(std::make_unique<CExcelExportDetailsDlg>());
});

} // namespace ZERAK_SCREEN_UNIT
