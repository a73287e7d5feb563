#pragma once

#include <QString>
#include <QStringList>

// The measurement on show, as one record: where its records are (the
// working recording while the device measures into it, else the file they
// were last saved to or loaded from), how many it holds, the file it was
// last saved as and how many records that save held, the side files its
// pins go to and whether replacing it loses anything. The window tells it
// what happened and asks it what to copy and where; the files themselves
// are the window's. Paths are compared as given, cleaned and absolute.
class CShownMeasurement
{
public:
    explicit CShownMeasurement(const QString &workingPath = QString());

    // The side file of a measurement file: its path + ".meta".
    static QString SideFile(const QString &measurement);

    // A device run begins in the working recording (opened: the recording
    // could be created; if not, there is nothing to save of it).
    void Started(bool opened);
    // One record was appended to the working recording. True when this
    // makes a saved measurement unsaved again (the title changes then).
    bool RecordArrived();
    // The working recording is closed: the run is whole.
    void Ended();
    // Source() was copied to target (or target is Source() itself),
    // holding its first records (all when negative): those that arrived
    // while a long copy ran are not in it.
    void Saved(const QString &target, int records = -1);
    // A measurement file is on show; its records are read from it.
    void Loaded(const QString &path);
    // What is on show lacks records it was measured with: the working
    // recording stopped taking them (a write failed), or the file loaded
    // ends in a record cut short. words say so in the saves and the close
    // question; a start or a load clears them.
    void SetIncomplete(const QString &words) { m_incomplete = words; }
    bool Incomplete() const { return !m_incomplete.isEmpty(); }
    QString IncompleteWords() const { return m_incomplete; }

    // The template whose material colours the rows on show take: the one
    // in force when the measurement came on show, or one the operator
    // selected since. A colour picked is stored only for that template.
    void SetTemplate(const QString &name) { m_template = name; }
    QString Template() const { return m_template; }

    // The name the title shows; set by the title, emptied at a start.
    void SetName(const QString &name) { m_name = name; }
    QString Name() const { return m_name; }

    // What a save copies: the working recording while the run that fills it
    // holds records no save holds or is still open, else the saved or loaded
    // file. Empty when nothing can be saved.
    QString Source() const { return m_source; }
    // The file last saved as or loaded from; empty when none.
    QString SavedPath() const { return m_savedPath; }
    // The side files the pins are written to when they change: the one of
    // Source(), and the one of a save taken while the run went on.
    QStringList PinFiles() const;

    // Counts the measurements put on show (starts and loads): a command
    // that asked something compares it before and after.
    int Generation() const { return m_generation; }
    int Records() const { return m_records; }
    int SavedRecords() const { return m_savedRecords; }
    bool Recording() const { return m_recording; }
    // Holds what no save holds: never saved or loaded, or records arrived
    // after its last save.
    bool Unsaved() const;
    // Whether replacing it asks first: records of its run or rows on show,
    // the warning on, and unsaved.
    bool AskBeforeReplacing(int resultRows, bool showWarning) const;

private:
    QString m_working;
    QString m_source;
    QString m_savedPath;
    QString m_name;
    QString m_template;
    QString m_incomplete;
    int m_records = 0;
    int m_savedRecords = 0;
    int m_generation = 0;
    bool m_recording = false;
};
