#pragma once

// The two small files a measurement's result is kept in besides the
// measurement file: the result pad (".SMR") and the measurement CSV. Both
// walk the material table in id order. They live beside the window rather
// than in core/ because the table and its active rule belong to the
// identification layer.

#include "identification/material.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

class CMaterialDetectorBase;
class QIODevice;

// A material counts as active in the result files when it is switched on and
// in no group; a grouped material is written as inactive.
bool ResultActive(const CMaterial &m);

// The run percentage a material is written with. A member of a group has no
// row of its own, its hits are in its group's share: it is written with 0,
// also when it still holds the share its own row showed before the grouping.
double ResultPercent(const CMaterial &m);

// The result pad: "<data folder>/results/<name>.SMR", one line
// "id\tcount\tactive\r\n" per material with a run count other than 0.
class CResultPad
{
public:
    struct SLine
    {
        int id = 0;
        int count = 0;
        bool active = false;
        bool operator==(const SLine &o) const
        {
            return id == o.id && count == o.count && active == o.active;
        }
    };

    // The on-screen keyboard stops at this many characters.
    static constexpr int kMaxNameLength = 15;
    // A read takes at most this many characters; the rest of a longer line
    // is read as a line of its own.
    static constexpr int kMaxReadLength = 499;

    // The chooser filter of pads; its first extension completes a name.
    static const QString kFilter; // "Results (*.SMR *.smr)"

    // Empty when there is no data folder, so nothing lands in the root.
    static QString Folder(const QString &dataFolder);
    // Refuses the empty name and every name that could leave the folder.
    static bool IsValidName(const QString &name);
    // A name already ending in ".SMR" (any case) keeps it as typed.
    static QString SavePath(const QString &folder, const QString &name);
    // ".SMR" is appended to a chosen file name that does not hold it in any
    // letter case. A relative name lies in the folder, an absolute path is
    // taken as chosen.
    static QString LoadPath(const QString &folder, const QString &chosen);

    static QList<SLine> LinesOf(const CMaterialMap &materials);
    static QByteArray Format(const QList<SLine> &lines);
    // The lines that hold three numbers (id, count, flag) separated by any
    // white space; other lines and negative counts are passed over.
    static QList<SLine> Parse(const QByteArray &data);

    // Replaces the file in one step: a failed write leaves the old one whole
    // and error (when given) says why.
    static bool Write(const QString &path, const CMaterialMap &materials, QString *error = nullptr);
    static bool Read(const QString &path, QList<SLine> *lines);
    // Sets (never adds) each known material's run count and active flag; a
    // material named twice keeps the last line. Returns the lines applied.
    static int Apply(const QList<SLine> &lines, CMaterialDetectorBase &detector);
};

// The measurement CSV: "Type;Active;Counter;%" and one line per material
// (name, active 1/0, run count, ResultPercent), each ending in a line feed.
class CResultCsv
{
public:
    // base with its decimal separator but without group separators, also
    // when parsing: counts stay plain integers for every reader.
    static QLocale NumberLocale(QLocale base = QLocale::system());
    // A name as its row can hold it: ";" and line breaks would split the
    // row, so ";" becomes ":" (no locale's group separator, which readers
    // drop) and a line break a space.
    static QString Field(const QString &name);
    // exportAll false leaves out materials with a run count of 0.
    static void Write(QIODevice *device, const CMaterialMap &materials, bool exportAll,
                      const QLocale &locale);
    // Replaces the file in one step: a failed write leaves the old one whole
    // and error (when given) says why.
    static bool WriteFile(const QString &path, const CMaterialMap &materials, bool exportAll,
                          const QLocale &locale = NumberLocale(), QString *error = nullptr);
};
