#pragma once

#include "core/unreadspectra.h"

#include <QList>
#include <QString>
#include <QStringList>

class CSpectrum;

// The rules of the spectrum slots that need no window: how slot i is named,
// captioned and drawn, which slot a load starts at and where it goes on,
// the file names of loads and saves, and the overwrite answers and summary
// of a series save.
class CSlotLayout
{
public:
    // "SPC_<i>", counted from 0.
    static QString Name(int index);
    // What the operator sees: i + 1.
    static QString Caption(int index);
    // Entry of the 16-colour spectrum table.
    static int ColorIndex(int index);
    // Qt pen style 1..5: a new line style every 16 slots, solid again at 80.
    static int PenStyle(int index);

    // Height in pixels the slot list may take: the 16-bit coordinate range
    // of the window system, beyond which no frame of the column can show.
    static constexpr int kMaxListHeight = 32767;
    // The slots built for the setting "spec_slots": none for 0 or less, and
    // no more than one column of frames frameHeight pixels high can show
    // within kMaxListHeight.
    static int Count(int setting, int frameHeight);
};

class CSlotFileNames
{
public:
    // The name as read: ".SPC" appended unless it holds ".SPC" in any case.
    static QString ForLoad(const QString &typed);
    // The shown name of a loaded file: every ".SPC" removed, in any case.
    static QString ShownAfterLoad(const QString &file);
    // The shown name after a single save: ".SPC" removed, exact case.
    static QString ShownAfterSave(const QString &file);
    // Series member: name + number + ".SPC".
    static QString SeriesFile(const QString &name, int number);
    // A folder and a name joined with exactly one "/"; a whole path is
    // taken as it is.
    static QString Join(const QString &folder, const QString &file);
};

// Which slot (0-based) a load without a target starts at. selection 1: the
// 1-based number, clamped into the slots; selection 0: the slot after the
// selected one (selectedIndex, -1 for none), the first one when none is
// selected or the last one is. -1 when there are no slots.
int FirstLoadSlot(int selection, int startNumber, int selectedIndex, int slotCount);

// The walk of a load over the slots. It starts at a 0-based slot and counts
// slot positions from 1; stopSlot 0 wraps round after the last slot, any
// other stops at the last slot or at the position stopSlot.
class CSlotLoadWalk
{
public:
    CSlotLoadWalk(int startIndex, int slotCount, int stopSlot);
    int Slot() const { return m_index; }
    // Moves to the next slot after a file was read; false when the walk ends.
    bool Advance();

private:
    int m_index;
    int m_position;
    int m_count;
    int m_stop;
};

// The overwrite questions of a series save: "Yes to All" and "No to All"
// answer every later question; "Yes" and "No" only the current one.
class COverwriteAnswers
{
public:
    enum EStep { Write, Skip, Ask };
    // What to do with the next file of the series.
    EStep Next(bool exists) const;
    // Takes the operator's button (QMessageBox standard button); true when
    // the file is to be written.
    bool Take(int button);

private:
    int m_answer = 0;
};

// The average spectrum while it is shown is the mean of the slots on show:
// taken again after every change of a slot, all zeros when no slot is on
// show. A hidden average is left as it is.
void FollowShownSlots(CSpectrum &average, const QList<CSpectrum *> &slotList);

// The text of the series-save summary: only the parts with a count.
QString SeriesSaveSummary(int saved, int failed, const QString &failedList, int skipped,
                          const QString &skippedList);

// Writes the spectrum's ".SPC" file beside the target and renames it over
// the target only when complete, so a failed write leaves an existing file
// as it was (never written in place, even where the folder refuses a
// temporary file). On success the spectrum's file path is the target;
// on failure it stays as it was.
bool ReplaceSpcFile(const QString &path, CSpectrum *spectrum);
